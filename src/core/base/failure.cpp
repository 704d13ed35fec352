#include "failure.h"

#include <algorithm>

namespace trv {

namespace {

struct FailureRow {
    FailureCode code;
    int details; // how many the text takes
    BiText text; // %1, %2: the details in order
};

// The system's own words are mostly English; the Chinese says whose words they are.
constexpr FailureRow Rows[] = {
    {FailureCode::System, 1, {"%1", "系统提示：%1"}},
    {FailureCode::NotRegularFile, 0, {"not a regular file", "不是普通文件"}},
    {FailureCode::TooLarge, 1, {"larger than %1 bytes", "大于 %1 字节"}},
    {FailureCode::NoSuchFile, 0, {"no such file", "文件不存在"}},
    {FailureCode::FolderNotSynced,
     1,
     {"written, but the folder could not be synchronised: %1",
      "已写入，但文件夹无法同步到磁盘（系统提示：%1）"}},
    {FailureCode::NotRestored,
     1,
     {"%1; the old content could not be restored either", "系统提示：%1；原有内容也无法恢复"}},
    {FailureCode::ShortWrite,
     2,
     {"only %1 of %2 bytes could be written", "%2 字节中只写入了 %1 字节"}},
    {FailureCode::Locked,
     1,
     {"another program has held it locked for more than %1 s", "另一个程序锁定它已超过 %1 秒"}},
    {FailureCode::ForeignLink,
     1,
     {"%1 is a symbolic link of another user in a folder everyone may write to (sticky): it is "
      "not followed",
      "%1 是其他用户在所有人可写的文件夹（粘滞位）中放置的符号链接：不会跟随"}},
    {FailureCode::NoOptionSelected, 1, {"%1: no option selected", "%1：没有选择任何选项"}},
    {FailureCode::NoCrankDisconnect,
     0,
     {"no crank-disconnect condition is selected", "没有选择任何起动分离条件"}},
    {FailureCode::NoNumericValue, 1, {"parameter %1 has no numeric value", "参数 %1 没有数值"}},
    {FailureCode::NotANumber, 2, {"%1: \"%2\" is not a number", "%1：“%2”不是数字"}},
    {FailureCode::OutOfRegister, 2, {"%1: %2 is outside 0..65535", "%1：%2 超出 0..65535"}},
    {FailureCode::BadPasswordEntry, 1, {"line %1", "第 %1 行"}},
    {FailureCode::HashingFailed, 0, {"hashing failed", "密码散列计算失败"}},
    {FailureCode::TcpBadUrl,
     1,
     {"\"%1\" is not of the form tcp://HOST:PORT[?latency=MS]",
      "“%1”不符合 tcp://主机:端口[?latency=毫秒] 的格式"}},
    {FailureCode::TcpBadPort,
     1,
     {"\"%1\": the TCP port must be 1..65535", "“%1”：TCP 端口必须为 1..65535"}},
    {FailureCode::TcpBadLatency,
     2,
     {"\"%1\": the latency allowance must be 0..%2 ms", "“%1”：延迟余量必须为 0..%2 毫秒"}},
    {FailureCode::TcpConnecting, 1, {"a connection to %1 is being made", "正在连接 %1"}},
    {FailureCode::TcpAborted, 1, {"connecting to %1 was aborted", "连接 %1 已中止"}},
    {FailureCode::TcpRefused, 1, {"%1 refused the connection", "%1 拒绝连接"}},
    {FailureCode::TcpHostNotFound, 1, {"host %1 not found", "找不到主机 %1"}},
    {FailureCode::TcpNoAnswer, 2, {"no answer from %1 within %2 s", "%1 在 %2 秒内无应答"}},
    {FailureCode::TcpOther, 2, {"%1: %2", "%1：系统提示：%2"}},
    {FailureCode::SharedLine,
     1,
     {"several modules share this line (addresses %1): a configuration write goes to address 0 "
      "and every module would take it; connect the module alone and write again",
      "此线路上有多个模块（地址 %1）："
      "配置写入发往地址 0，每个模块都会接受；请只连接要写入的模块后再写入"}},
    {FailureCode::SharedLineEcho,
     0,
     {"several modules seem to share this line (the echo of an earlier write came garbled): a "
      "configuration write goes to address 0 and every module would take it; connect the module "
      "alone and write again",
      "此线路上似乎有多个模块（之前一次写入的回应已损坏）：配置写入发往地址 0，每个模块都会接受；"
      "请只连接要写入的模块后再写入"}},
    {FailureCode::EchoCollision,
     1,
     {"the write stopped at register %1: its echo came garbled, so several modules may have "
      "answered the broadcast at once; connect the module alone and write again",
      "写入在寄存器 %1 处停止：其回应已损坏，"
      "可能有多个模块同时应答了广播写入；请只连接要写入的模块后再写入"}},
    {FailureCode::PdfPrinter,
     2,
     {"the PDF printer %1 did not print: %2", "PDF 打印程序 %1 未能打印：%2"}},
    {FailureCode::PdfNotPrinted, 0, {"the PDF could not be printed", "无法打印 PDF"}},
};

const FailureRow *rowOf(FailureCode code) {
    for (const FailureRow &row : Rows)
        if (row.code == code)
            return &row;
    return nullptr;
}

} // namespace

QString Failure::text(Language lang) const {
    const FailureRow *row = rowOf(code);
    if (!row)
        return {};
    QString out = pick(row->text, lang);
    // All at once, so a '%' inside a detail (a path, the system's text) is never read as a marker.
    switch (std::min(details.size(), qsizetype(row->details))) {
    case 0:
        return out;
    case 1:
        return out.arg(details[0]);
    case 2:
        return out.arg(details[0], details[1]);
    default:
        return out.arg(details[0], details[1], details[2]);
    }
}

int failureDetailCount(FailureCode code) {
    const FailureRow *row = rowOf(code);
    return row ? row->details : 0;
}

QList<FailureCode> failureCodes() {
    QList<FailureCode> codes;
    for (const FailureRow &row : Rows)
        codes.append(row.code);
    return codes;
}

} // namespace trv
