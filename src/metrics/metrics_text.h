#pragma once

#include "link/serial_link.h"
#include "monitor/reading_schema.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <span>

// The Prometheus text page of a monitor: every module of its line, each under its address
// and the monitor's name. Built from the same snapshots as the JSON, CSV and MQTT outputs.
namespace trv::metrics {

// What the page shows of one module.
struct ModuleMetrics {
    int address = 0;
    QString name;                                     // the monitor's name, the label "name"
    std::optional<monitor::ReadingSnapshot> snapshot; // the last tick's; none before the first
    LinkCounters counters;                            // of the requests to this address
    int roundTripMs = -1; // the line's measured network round trip; -1: none (serial)
};

// "Content-Type" of the page: the text format, version 0.0.4.
inline constexpr char ContentType[] = "text/plain; version=0.0.4; charset=utf-8";

// The metric name of a reading of the schema: "trv572_" + key, then the unit's plural name
// ("_volts", "_hertz", "_seconds"); empty for a unit without one here ("h").
QByteArray metricName(const monitor::ReadingDef &def);

// The page. A reading the last tick did not read is left out, never shown with an old
// value; every family has one HELP and one TYPE line, then the samples of every module.
QByteArray metricsText(std::span<const ModuleMetrics> modules);

} // namespace trv::metrics
