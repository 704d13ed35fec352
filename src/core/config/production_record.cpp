#include "production_record.h"

#include "files/time_stamp.h"
#include "module_version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace trv {

QByteArray productionRecordLine(const ProductionRecord &r) {
    QJsonObject o;
    o.insert(QStringLiteral("time"), rfc3339(r.time));
    o.insert(QStringLiteral("port"), r.port);
    o.insert(QStringLiteral("address"), r.address);
    o.insert(QStringLiteral("module_version"),
             r.moduleVersion ? QJsonValue(moduleVersionText(*r.moduleVersion))
                             : QJsonValue());
    o.insert(QStringLiteral("file"), r.fileName);
    o.insert(QStringLiteral("sha256"), QString::fromLatin1(r.fileSha256.toHex()));
    o.insert(QStringLiteral("mode"), r.mode);
    o.insert(QStringLiteral("registers_written"), r.registersWritten);
    o.insert(QStringLiteral("verification"), r.verification);
    o.insert(QStringLiteral("mismatches"), QJsonArray::fromStringList(r.mismatches));
    QJsonArray parameters;
    for (int n : r.mismatchParameters)
        parameters << n;
    o.insert(QStringLiteral("mismatch_parameters"), parameters);
    o.insert(QStringLiteral("result"), r.ok            ? QStringLiteral("ok")
                                       : r.interrupted ? QStringLiteral("interrupted")
                                                       : QStringLiteral("failed"));
    if (!r.error.isEmpty())
        o.insert(QStringLiteral("error"), r.error);
    // Milliseconds are enough and keep the line free of binary fractions.
    o.insert(QStringLiteral("duration_s"), std::round(r.durationSeconds * 1000) / 1000);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace trv
