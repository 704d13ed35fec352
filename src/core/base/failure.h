#pragma once

#include "base/language.h"

#include <QString>
#include <QStringList>

namespace trv {

// Why something asked of the core did not happen. The core says which reason; the window
// renders it in the user's language, trv572ctl in English.
enum class FailureCode {
    None,
    // Files. A system reason carries the operating system's own words as its detail.
    System,          // the system's text
    NotRegularFile,  //
    TooLarge,        // the limit in bytes
    NoSuchFile,      //
    FolderNotSynced, // the system's text
    NotRestored,     // the system's text
    ShortWrite,      // bytes written, bytes meant
    Locked,          // seconds waited
    ForeignLink,     // the path
    // A configuration that cannot be turned into register values.
    NoOptionSelected,  // the option controls, joined by '/'
    NoCrankDisconnect, //
    NoNumericValue,    // the parameter number
    NotANumber,        // the control, its text
    OutOfRegister,     // the control, its text
    // Stored passwords.
    BadPasswordEntry, // the line number
    HashingFailed,    //
    // A network link.
    TcpBadUrl,       // the device text
    TcpBadPort,      // the device text
    TcpBadLatency,   // the device text, the largest allowance in ms
    TcpConnecting,   // the device text
    TcpAborted,      // host:port
    TcpRefused,      // host:port
    TcpHostNotFound, // the host
    TcpNoAnswer,     // host:port, seconds
    TcpOther,        // host:port, the system's text
    // Broadcast writes on a line several modules share.
    SharedLine,     // the addresses known on the line, "1, 2, 5"
    SharedLineEcho, //
    EchoCollision,  // the register whose echo came garbled
    // Reports.
    PdfPrinter,    // the printer program, the system's or its own words
    PdfNotPrinted, //
};

// The reason and what is not prose: paths, numbers, values and the system's own words, in
// the order the rendered sentence takes them.
struct Failure {
    FailureCode code = FailureCode::None;
    QStringList details;

    Failure() = default;
    Failure(FailureCode c, QStringList d = {}) : code(c), details(std::move(d)) {}

    bool isNone() const { return code == FailureCode::None; }
    QString text(Language lang) const;
};

// Every code but None, for tables over all of them.
QList<FailureCode> failureCodes();
// How many details the text of code takes.
int failureDetailCount(FailureCode code);

} // namespace trv
