#pragma once

#include <QByteArray>
#include <QString>

// The JSON Schema (draft 2020-12) of every line the tool writes for machines: the readings
// of monitor --format json|csv and MQTT state, the events of monitor --events and MQTT, and
// the records of write-config --record. Built from the reading table and the field tables of
// the event and record writers, so it cannot drift from them; the package installs it as
// trv572-readings.schema.json, and "trv572ctl schema" prints it.
namespace trv::monitor {

inline constexpr char SchemaFileName[] = "trv572-readings.schema.json";

// The schema, indented, ending in '\n'.
QByteArray outputSchemaJson();
// The README's tables: readings (schemaMarkdown()), event fields and record fields, each
// followed by a blank line.
QString outputSchemaMarkdown();

} // namespace trv::monitor
