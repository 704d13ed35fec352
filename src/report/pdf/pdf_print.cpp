#include "pdf_print.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace trv::report {

std::optional<QByteArray> printPdf(const QString &html, Failure *error) {
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        *error = {FailureCode::PdfNotPrinted};
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Portrait);
        // The document prints inside 2 cm margins of its own (with the page numbers in
        // them); margins here would narrow every table by as much again.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("trv572"));
        QTextDocument doc;
        doc.setHtml(html);
        writer.setTitle(doc.metaInformation(QTextDocument::DocumentTitle));
        doc.print(&writer);
    }
    if (buffer.data().isEmpty()) {
        *error = {FailureCode::PdfNotPrinted};
        return std::nullopt;
    }
    return buffer.data();
}

} // namespace trv::report
