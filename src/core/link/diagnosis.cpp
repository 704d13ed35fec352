#include "diagnosis.h"

#include "tcp_target.h"

namespace trv {

namespace {

QString say(const BiText &t, Language lang) {
    return pick(t, lang);
}

QStringList sayAll(std::initializer_list<BiText> rows, Language lang) {
    QStringList out;
    for (const BiText &t : rows)
        out << pick(t, lang);
    return out;
}

// A gateway in Modbus TCP mode may close the connection on the tool's frames: the MBAP
// answer says more than the lost connection.
Diagnosis modbusTcpGateway(Language lang) {
    return {Finding::ModbusTcp,
            say({"The gateway speaks Modbus TCP (MBAP): switch it to transparent / raw TCP mode.",
                 "网关工作在 Modbus TCP（MBAP）模式：请将其切换为透明 / 原始 TCP 模式。"},
                lang),
            sayAll({{"The tool sends Modbus RTU frames, which the gateway must pass to the line "
                     "unchanged: in its settings (often a web page) choose the transparent, raw "
                     "TCP or TCP server mode for this serial port, not Modbus TCP to RTU.",
                     "本工具发送 Modbus RTU 帧，网关必须原样转发到线路上：在其设置（通常是网页）中为该串口"
                     "选择透明、原始 TCP 或 TCP 服务器模式，而不是 Modbus TCP 转 RTU。"},
                    {"Keep its serial side at 9600 baud, 8 data bits, no parity, 2 stop bits.",
                     "其串口侧保持 9600 波特、8 数据位、无校验、2 停止位。"}},
                   lang)};
}

// Replies that come, only late: time-outs then are the gateway's delay, not a bad line.
Diagnosis lateGateway(const ProbeTally &t, int address, Language lang) {
    // "About": to 10 ms; the time-out allowance offered: at least that, rounded up to 100 ms.
    const int delay = (t.replyDelayMs + 5) / 10 * 10;
    const int allowance = qMin((t.replyDelayMs + 199) / 100 * 100, MaxLatencyAllowanceMs);
    QStringList advice;
    const int missed = t.tries - t.answered;
    if (missed > 0)
        advice << say({"%1 of %2 requests ran out of time before their reply came: that is the "
                       "gateway's delay, not an intermittent line.",
                       "%2 次请求中有 %1 次在应答到达前超时：这是网关的延迟，不是线路时通时断。"},
                      lang)
                      .arg(missed)
                      .arg(t.tries);
    advice << say({"The tool measures the round trip and waits that much longer by itself; "
                   "where the delay swings and writes, commands or a scan of the addresses "
                   "still run out of time, fix the round trip with the port: "
                   "tcp://HOST:PORT?latency=%1 (milliseconds).",
                   "本工具会自行测量往返时间并相应延长等待；若延迟波动，写入、命令或地址扫描"
                   "仍然超时，请在端口后固定往返时间：tcp://主机:端口?latency=%1（毫秒）。"},
                  lang)
                  .arg(allowance);
    advice << say({"A gateway beside the module adds a few milliseconds: check its serial "
                   "packing settings (frame gap, packing time) and the network in between.",
                   "模块旁的网关本身只增加几毫秒：检查其串口打包设置（帧间隔、打包时间）以及中间的网络。"},
                  lang);
    return {Finding::Late,
            say({"Replies come, but late: the gateway adds about %2 ms to each exchange with "
                 "address %1.",
                 "有应答，但来得晚：网关使与地址 %1 的每次通讯增加约 %2 毫秒。"},
                lang)
                .arg(address)
                .arg(delay),
            advice};
}

} // namespace

Diagnosis diagnose(const ProbeTally &t, int address, Language lang) {
    const QString n = QString::number(address);
    if (t.modbusTcp)
        return modbusTcpGateway(lang);
    if (t.portLost)
        return {Finding::PortLost,
                say({"The port vanished while it was in use.", "端口在使用中消失。"}, lang),
                sayAll({{"Check that the USB adapter is plugged in firmly; plug it in again.",
                         "检查USB转换器是否插牢；重新插入。"},
                        {"Choose the port again once it is back in the list.",
                         "端口重新出现后再次选择。"}},
                       lang)};
    if (t.replyDelayMs >= LateReplyMs && t.answered + t.lateAnswers > 0)
        return lateGateway(t, address, lang);
    if (t.answered > 0 && t.answered == t.tries)
        return {Finding::Answering,
                say({"The module at address %1 answers every request.",
                     "地址 %1 的模块应答每个请求。"},
                    lang)
                    .arg(n),
                {}};
    if (t.refused > 0 && t.garbled == 0)
        return {Finding::Refused,
                say({"A module answers at address %1 but refuses the request (Modbus exception %2).",
                     "地址 %1 的模块有应答，但拒绝了请求（Modbus 异常 %2）。"},
                    lang)
                    .arg(n)
                    .arg(t.lastExceptionCode),
                sayAll({{"The device at this address may not be a TRV572 module, or its software "
                         "may be too old for this request.",
                         "该地址上的设备可能不是 TRV572 模块，或其软件版本过旧。"},
                        {"Check the module address on the module's own display.",
                         "在模块自身的显示屏上核对模块地址。"}},
                       lang)};
    if (t.garbled > 0)
        return {Finding::Garbled,
                say({"Bytes arrive, but they never form a valid reply (%1 of %2 requests).",
                     "收到了字节，但始终不能组成有效应答（%2 次请求中有 %1 次）。"},
                    lang)
                    .arg(t.garbled)
                    .arg(t.tries),
                sayAll({{"Line settings: the module talks at 9600 baud, 8 data bits, no parity, 2 "
                         "stop bits; a gateway or converter on the way must use the same.",
                         "线路设置：模块使用 9600 波特、8 数据位、无校验、2 停止位；中间的网关或转换器必须相同。"},
                        {"Two masters on one line: close any other program or device polling the "
                         "module.",
                         "一条线上有两个主站：关闭其他正在轮询该模块的程序或设备。"},
                        {"Noise: use twisted-pair cable, connect the shield at one end only, add "
                         "a 120 ohm terminator at each end of long RS-485 lines.",
                         "干扰：使用双绞线，屏蔽层单端接地，长距离 RS-485 两端加 120 欧终端电阻。"}},
                       lang)};
    if (t.answered > 0)
        return {Finding::Answering,
                say({"The module at address %1 answers, but %2 of %3 requests went unanswered.",
                     "地址 %1 的模块有应答，但 %3 次请求中有 %2 次没有应答。"},
                    lang)
                    .arg(n)
                    .arg(t.tries - t.answered)
                    .arg(t.tries),
                sayAll({{"An intermittent line: check the connectors and the cable.",
                         "线路时通时断：检查接头和电缆。"}},
                       lang)};
    return {Finding::NoBytes,
            say({"Not one byte came back from address %1.", "地址 %1 没有返回任何字节。"}, lang)
                .arg(n),
            sayAll({{"Power: is the module switched on (its display lit)?",
                     "电源：模块是否已通电（显示屏亮）？"},
                    {"Port: is this the port of the adapter the module is wired to?",
                     "端口：这是否是连接模块的转换器的端口？"},
                    {"Address: the module may have another address; try a scan of the addresses "
                     "(trv572ctl doctor --scan).",
                     "地址：模块可能使用其他地址；请扫描地址（trv572ctl doctor --scan）。"},
                    {"Wiring: on RS-485 swap A and B; check that the cable reaches the module's "
                     "communication terminals.",
                     "接线：RS-485 请对调 A 与 B；检查电缆是否接到模块的通讯端子。"}},
                   lang)};
}

} // namespace trv
