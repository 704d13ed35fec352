#include "sim_output.h"

#include <cerrno>
#include <unistd.h>

namespace trv::sim {

void printLine(const QByteArray &line)
{
    const QByteArray out = line + '\n';
    qsizetype done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, out.constData() + done, size_t(out.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // nobody listens any more; the module keeps working
        done += n;
    }
}

} // namespace trv::sim
