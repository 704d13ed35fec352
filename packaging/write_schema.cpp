// Writes the schema of the readings, events and records, for the installed copy: the same
// text "trv572ctl schema" prints.
#include "monitor/output_schema.h"

#include <QFile>

#include <cstdio>

int main(int argc, char *argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_schema FILE\n");
        return 2;
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    const QByteArray text = trv::monitor::outputSchemaJson();
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.flush()) {
        std::fprintf(stderr, "write_schema: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
