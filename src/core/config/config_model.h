#pragma once

#include "base/failure.h"

#include "config_image.h"
#include "base/language.h"
#include "parameter_table.h"
#include "text_codec.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace trv {

// The configuration as the editing controls hold it: one item per control of the
// parameter table, by objectName. Views show the items and write user edits
// back; itemChanged follows every change, whether it came from the user, the
// defaults, a read from the module or a file.
class ConfigModel : public QObject {
    Q_OBJECT
public:
    enum class ItemKind {
        Slider,    // position in minimum..maximum
        List,      // selected position; -1 only where a decode can leave none
        Flag,      // 0 clear, 1 checked, 2 grey (only as decoded)
        NumberBox, // the text of a number box, as typed
        Option,    // 1 for the selected button of its group
        Text,      // a text box of the text codec
    };

    // One item of a write: the registers of one row from its first parameter.
    struct EncodedItem {
        int parameter;
        QList<uint16_t> values;
    };

    explicit ConfigModel(Language lang = Language::English,
                         QObject *parent = nullptr);

    Language language() const { return m_language; }

    // --- items ---
    QStringList itemNames() const;
    bool hasItem(QStringView name) const { return indexOf(name) >= 0; }
    ItemKind kind(QStringView name) const;
    int minimum(QStringView name) const;
    int maximum(QStringView name) const;
    // The row that holds the item (for steps and ranges).
    const ParameterRow *row(QStringView name) const;
    int value(QStringView name) const;
    QString text(QStringView name) const;

    // An edit as the control takes it. False, and nothing changes, for a value
    // the control cannot take. Selecting an option button clears the others of
    // its group; a button cannot be cleared by itself. Clearing the last of the
    // "Generator frequency" and "Magnetic pickup" boxes is undone.
    bool setValue(QStringView name, int value);
    // Number boxes take any text; text boxes are cut to their maximum length and
    // refuse a character their encoding cannot store (hint says which).
    bool setText(QStringView name, const QString &text, QString *hint = nullptr);

    // The address of every later request: the "Current" address slider.
    int requestAddress() const;

    // --- the parameter table ---
    // Start-up defaults, in the order of Stand_Value; the items it leaves alone
    // keep what they hold.
    void Stand_Value();
    // Raw register values of every item of a write, in write order (177
    // registers, reserved parameters skipped). Trims the text boxes as the text
    // codec does. Fails, changing nothing, when a number box does not hold a
    // number of 0..65535; error names the item.
    std::optional<QList<EncodedItem>> encode(Failure *error = nullptr);
    // The configuration image of what a write would send now (reserved registers
    // 0), without trimming the boxes; fails as encode does.
    std::optional<QByteArray> image(Failure *error = nullptr) const;
    // The image of encoded items: every register they carry at its offset, the rest 0.
    static QByteArray imageOf(const QList<EncodedItem> &items);
    // The 203 file fields: the same values, 0 for reserved parameters.
    std::optional<QList<uint16_t>> fileFields(Failure *error = nullptr);
    // Decodes a configuration image into the items, row by row. A value an item
    // cannot take leaves it as it was and decoding goes on (refused, when given,
    // collects the first parameters of those rows). False, changing nothing, for an
    // image that is not 411 bytes.
    bool EditConfig_Value(const QByteArray &image, QList<int> *refused = nullptr);

signals:
    void itemChanged(const QString &name);
    void requestAddressChanged(int address);

private:
    struct Item {
        QString name;
        ItemKind kind;
        int min = 0, max = 0;
        int value = 0;
        QString text;
        const ParameterRow *row = nullptr;
        int maxLength = 0;
        TextEncoding encoding = TextEncoding::BytePairs;
    };

    int indexOf(QStringView name) const;
    void addItem(const Item &item);
    Item *item(QStringView name);
    const Item *item(QStringView name) const;
    // Stores a value the item can take and signals the change.
    void store(Item &item, int value);
    void storeText(Item &item, const QString &text);
    void selectOption(const ParameterRow &row, int rawIndex);
    void setCrankDisconnect(int code);
    // Applies one raw value to a row's items by its kind and coding; false when refused.
    bool applyRaw(const ParameterRow &row, uint16_t raw);
    void applyText(const ParameterRow &row, const QByteArray &image);
    std::optional<uint16_t> encodeNumeric(const ParameterRow &row, Failure *error) const;
    // What encode sends, leaving the boxes untouched.
    std::optional<QList<EncodedItem>> encodedItems(Failure *error) const;

    Language m_language;
    std::vector<Item> m_items;
    QHash<QString, int> m_index;
};

} // namespace trv
