// Writes masters.conf with the default hashes, for the installed configuration file.
#include "app/master_passwords.h"

#include <QFile>

#include <cstdio>

// Writes the text that mastersFileText makes from defaultMasterSecrets into the one file named.
// Exit code 2 means a wrong argument count; 1 means the open, a short write or the flush failed.
int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: default_masters FILE\n");
        return 2;
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    const QByteArray text = trv::app::mastersFileText(trv::app::defaultMasterSecrets());
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.flush()) {
        std::fprintf(stderr, "default_masters: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
