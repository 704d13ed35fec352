#include "link_watch.h"

#include "app/texts.h"
#include "diagnosis.h"

namespace trv {

bool LinkWatch::set(const LinkStatus &status) {
    if (status == m_status)
        return false;
    m_status = status;
    return true;
}

bool LinkWatch::opened() {
    // What was known belongs to the port as it was before.
    return set({LinkCondition::Open, {}, {}});
}

bool LinkWatch::closed(bool lost) {
    // A lost port stays lost when it is closed again; only an opening clears it.
    if (lost || m_status.condition == LinkCondition::PortLost)
        return set({LinkCondition::PortLost, m_status.lastReply, {}});
    return set({LinkCondition::NotOpen, m_status.lastReply, {}});
}

bool LinkWatch::exchanged(LinkError error, const QDateTime &at) {
    const LinkCondition c = m_status.condition;
    if (c == LinkCondition::NotOpen || c == LinkCondition::PortLost)
        return false;
    switch (error) {
    case LinkError::None:
    case LinkError::Exception: // a refusal is a valid frame: the module is there
        return set({LinkCondition::Answering, at, {}});
    case LinkError::Timeout:
    case LinkError::WrongLength:
    case LinkError::Overrun:
    case LinkError::BadCrc:
        if (c == LinkCondition::Silent)
            return false;
        return set({LinkCondition::Silent, m_status.lastReply, at});
    case LinkError::PortLost:
        return set({LinkCondition::PortLost, m_status.lastReply, {}});
    default: // nothing was sent, or the program is closing
        return false;
    }
}

QString linkPortText(const QString &entry, const PortMap &map, Language lang) {
    if (entry.isEmpty())
        return app::tx("link.noPort", lang);
    const int comNo = comNumberOf(entry);
    const QString device = comNo > 0 ? map.device(comNo) : QString();
    if (device.isEmpty() || device == entry)
        return entry;
    return QStringLiteral("%1 (%2)").arg(entry, device);
}

QString linkStateText(const LinkStatus &status, Language lang) {
    const auto time = [](const QDateTime &t) { return t.toString(QStringLiteral("HH:mm:ss")); };
    switch (status.condition) {
    case LinkCondition::NotOpen:
        return app::tx("link.notOpen", lang);
    case LinkCondition::Open:
        return app::tx("link.open", lang);
    case LinkCondition::Answering:
        return app::tx("link.answering", lang).arg(time(status.lastReply));
    case LinkCondition::Silent:
        return app::tx("link.silent", lang).arg(time(status.silentSince));
    case LinkCondition::PortLost:
        return app::tx("link.lost", lang);
    }
    return {};
}

QString linkStatusText(const LinkStatus &status, const QString &portText, Language lang) {
    return app::tx("link.line", lang).arg(portText, linkStateText(status, lang));
}

QString linkCountersText(const LinkCounters &c, Language lang) {
    return app::tx("link.counters", lang)
        .arg(c.sent)
        .arg(c.accepted)
        .arg(c.timeouts)
        .arg(c.rejected);
}

ProbeTally tallyOfFault(const LinkFault &fault) {
    ProbeTally t;
    t.tries = 1;
    switch (fault.error) {
    case LinkError::None:
        t.answered = 1;
        break;
    case LinkError::WrongLength:
    case LinkError::Overrun:
    case LinkError::BadCrc:
        t.garbled = 1;
        break;
    case LinkError::Exception:
        t.refused = 1;
        t.lastExceptionCode = fault.exceptionCode;
        break;
    case LinkError::PortLost:
        t.portLost = true;
        break;
    default: // not one byte, or the port did not open
        t.silent = 1;
        break;
    }
    return t;
}

QString faultDetails(const LinkFault &fault, const QString &portText, int address,
                     const LinkCounters &counters, Language lang) {
    QStringList lines;
    if (fault.error == LinkError::NotOpen) {
        lines << app::tx("link.detailsNotOpen", lang).arg(portText);
    } else {
        const Diagnosis d = diagnose(tallyOfFault(fault), address, lang);
        lines << d.summary;
        if (!d.advice.isEmpty()) {
            lines << QString() << app::tx("link.detailsTry", lang);
            for (const QString &advice : d.advice)
                lines << QStringLiteral("- ") + advice;
        }
    }
    lines << QString() << app::tx("link.line", lang).arg(portText, linkCountersText(counters, lang));
    return lines.join(QLatin1Char('\n'));
}

} // namespace trv
