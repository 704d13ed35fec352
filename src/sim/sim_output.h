#pragma once

#include <QByteArray>

namespace trv::sim {

// One whole line to standard output at once, so answers and frame traces never
// interleave mid-line and a reader waiting on the line sees it at once.
void printLine(const QByteArray &line);

} // namespace trv::sim
