#include "config_model.h"

#include "editing/number_text.h"

#include <array>
#include <cmath>

namespace trv {
namespace {

constexpr int AddressSetting = 0; // positions in the row's control list
constexpr int AddressCurrent = 1;

int fieldIndex(int parameter) {
    return parameter < MainParameterCount ? parameter
                                          : MainParameterCount + parameter - SixtyHzFirstParameter;
}

} // namespace

ConfigModel::ConfigModel(Language lang, QObject *parent)
    : QObject(parent), m_language(lang) {
    // Every item starts at the value its control holds after start-up.
    for (const ParameterRow &r : parameterTable()) {
        const QStringList controls = controlsOf(r);
        switch (r.kind) {
        case ParamKind::Reserved:
            break;
        case ParamKind::List:
        case ParamKind::Slider:
            addItem({controls[0],
                     r.kind == ParamKind::List ? ItemKind::List : ItemKind::Slider,
                     r.min,
                     r.max,
                     r.start,
                     {},
                     &r});
            break;
        case ParamKind::Flag:
            addItem({controls[0], ItemKind::Flag, 0, 2, r.start, {}, &r});
            break;
        case ParamKind::NumberBox:
            addItem(
                {controls[0], ItemKind::NumberBox, r.min, r.max, 0, QString::number(r.start), &r});
            break;
        case ParamKind::Text: {
            Item t{controls[0], ItemKind::Text, 0, 0, 0, {}, &r};
            t.maxLength = r.max;
            t.encoding = r.coding == Coding::Description ? descriptionEncoding(lang)
                                                         : TextEncoding::BytePairs;
            addItem(t);
            break;
        }
        case ParamKind::Coded:
            switch (r.coding) {
            case Coding::Poles:
                addItem({controls[0], ItemKind::NumberBox, r.min, r.max, 0,
                         QString::number(r.start), &r});
                break;
            case Coding::DayOfMonth:
                // Position = day - 1; a stored day 0 leaves no entry selected.
                addItem({controls[0], ItemKind::List, -1, r.max - 1, r.start - 1, {}, &r});
                break;
            case Coding::StartType:
            case Coding::PowerOnMode:
            case Coding::ModuleType:
                for (int i = 0; i < controls.size(); ++i)
                    addItem({controls[i], ItemKind::Option, 0, 1, i == r.start ? 1 : 0, {}, &r});
                break;
            case Coding::ModuleAddress:
                for (const QString &c : controls)
                    addItem({c, ItemKind::Slider, r.min, r.max, r.start, {}, &r});
                break;
            case Coding::CrankDisconnect:
                for (int i = 0; i < 3; ++i)
                    addItem({controls[i], ItemKind::Flag, 0, 1, CrankDisconnectCodes[r.start][i],
                             {}, &r});
                break;
            case Coding::DescriptionLength: // counted from the description box
            default:
                break;
            }
            break;
        }
    }
}

void ConfigModel::addItem(const Item &item) {
    m_index.insert(item.name, int(m_items.size()));
    m_items.push_back(item);
}

int ConfigModel::indexOf(QStringView name) const {
    return m_index.value(name.toString(), -1);
}

ConfigModel::Item *ConfigModel::item(QStringView name) {
    const int i = indexOf(name);
    return i < 0 ? nullptr : &m_items[size_t(i)];
}

const ConfigModel::Item *ConfigModel::item(QStringView name) const {
    const int i = indexOf(name);
    return i < 0 ? nullptr : &m_items[size_t(i)];
}

QStringList ConfigModel::itemNames() const {
    QStringList names;
    for (const Item &i : m_items)
        names << i.name;
    return names;
}

ConfigModel::ItemKind ConfigModel::kind(QStringView name) const {
    const Item *i = item(name);
    return i ? i->kind : ItemKind::Slider;
}

int ConfigModel::minimum(QStringView name) const {
    const Item *i = item(name);
    return i ? i->min : 0;
}

int ConfigModel::maximum(QStringView name) const {
    const Item *i = item(name);
    return i ? i->max : 0;
}

const ParameterRow *ConfigModel::row(QStringView name) const {
    const Item *i = item(name);
    return i ? i->row : nullptr;
}

int ConfigModel::value(QStringView name) const {
    const Item *i = item(name);
    return i ? i->value : 0;
}

QString ConfigModel::text(QStringView name) const {
    const Item *i = item(name);
    return i ? i->text : QString();
}

int ConfigModel::requestAddress() const {
    return value(controlsOf(*parameterRow(AddressParameter))[AddressCurrent]);
}

void ConfigModel::store(Item &item, int value) {
    if (item.value == value)
        return;
    item.value = value;
    emit itemChanged(item.name);
    const ParameterRow *r = item.row;
    if (r->coding == Coding::ModuleAddress && item.name == controlsOf(*r)[AddressCurrent]) {
        // The current address carries the setting with it and becomes the address
        // of every later request; the setting moves alone.
        store(*this->item(controlsOf(*r)[AddressSetting]), value);
        emit requestAddressChanged(value);
    }
}

void ConfigModel::storeText(Item &item, const QString &text) {
    if (item.text == text)
        return;
    item.text = text;
    emit itemChanged(item.name);
}

void ConfigModel::selectOption(const ParameterRow &row, int rawIndex) {
    const QStringList controls = controlsOf(row);
    // Clear first so no view ever sees two buttons of the group selected.
    for (int i = 0; i < controls.size(); ++i)
        if (i != rawIndex)
            store(*item(controls[i]), 0);
    store(*item(controls[rawIndex]), 1);
}

void ConfigModel::setCrankDisconnect(int code) {
    // Applied directly: the rule that keeps one of frequency and pickup checked
    // belongs to clicks and must not bend a stored combination.
    const QStringList controls = controlsOf(*parameterRow(74));
    for (int i : {1, 0, 2})
        store(*item(controls[i]), CrankDisconnectCodes[size_t(code)][size_t(i)]);
}

bool ConfigModel::setValue(QStringView name, int value) {
    Item *i = item(name);
    if (!i || i->kind == ItemKind::NumberBox || i->kind == ItemKind::Text)
        return false;
    if (value < i->min || value > i->max)
        return false;
    if (i->kind == ItemKind::Option) {
        if (value == 0)
            return i->value == 0;
        selectOption(*i->row, int(controlsOf(*i->row).indexOf(i->name)));
        return true;
    }
    if (i->row->coding == Coding::CrankDisconnect && value == 0) {
        const QStringList c = controlsOf(*i->row);
        const int e = int(c.indexOf(i->name));
        const int other = e == 0 ? 1 : 0;
        // At least one of "Generator frequency" and "Magnetic pickup" stays checked.
        if (e < 2 && this->value(c[other]) == 0)
            return false;
    }
    if (i->kind == ItemKind::List && value < 0 && i->row->coding != Coding::DayOfMonth)
        return false;
    store(*i, value);
    return true;
}

bool ConfigModel::setText(QStringView name, const QString &text, QString *hint) {
    Item *i = item(name);
    if (!i || (i->kind != ItemKind::NumberBox && i->kind != ItemKind::Text))
        return false;
    if (i->kind == ItemKind::NumberBox) {
        storeText(*i, text);
        return true;
    }
    const QString cut = text.left(i->maxLength);
    const qsizetype bad = firstUnstorable(cut, i->encoding);
    if (bad >= 0) {
        if (hint)
            *hint = unstorableHint(cut[bad], m_language);
        return false;
    }
    storeText(*i, cut);
    return true;
}

bool ConfigModel::applyRaw(const ParameterRow &r, uint16_t raw) {
    const QStringList controls = controlsOf(r);
    switch (r.kind) {
    case ParamKind::List:
    case ParamKind::Slider: {
        Item &i = *item(controls[0]);
        if (raw < i.min || raw > i.max)
            return false;
        store(i, raw);
        return true;
    }
    case ParamKind::Flag:
        // 2 is kept as the grey state and written back as 2, so a read followed
        // by a write hands the module back what it held.
        if (raw > 2)
            return false;
        store(*item(controls[0]), raw);
        return true;
    case ParamKind::NumberBox:
        storeText(*item(controls[0]), QString::number(raw));
        return true;
    case ParamKind::Text:
    case ParamKind::Reserved:
        return false;
    case ParamKind::Coded:
        break;
    }
    switch (r.coding) {
    case Coding::Poles: {
        // The value goes through the spinner: 0 means the usual 4 poles.
        const int poles = raw == 0 ? 4 : raw;
        if (poles < r.min || poles > r.max)
            return false;
        storeText(*item(controls[0]), QString::number(poles));
        return true;
    }
    case Coding::DayOfMonth: {
        Item &i = *item(controls[0]);
        const int position = raw - 1;
        if (position < i.min || position > i.max)
            return false;
        store(i, position);
        return true;
    }
    case Coding::StartType:
    case Coding::PowerOnMode:
        if (raw >= controls.size())
            return false;
        selectOption(r, raw);
        return true;
    case Coding::ModuleType:
        selectOption(r, raw & 1);
        return true;
    case Coding::ModuleAddress:
        if (raw < r.min || raw > r.max)
            return false;
        store(*item(controls[AddressCurrent]), raw);
        return true;
    case Coding::CrankDisconnect:
        if (raw >= CrankDisconnectCodes.size())
            return false;
        setCrankDisconnect(raw);
        return true;
    default:
        return false;
    }
}

void ConfigModel::applyText(const ParameterRow &r, const QByteArray &image) {
    Item &i = *item(controlsOf(r)[0]);
    QString text;
    if (r.coding == Coding::PhoneNumber)
        ReadValue(text, image, 2 * r.number, PhoneNumberMaxLength, MainFirstOffset);
    else
        ReadValueDes(text, image, 2 * r.number, 40, MainFirstOffset, m_language);
    storeText(i, text);
}

bool ConfigModel::EditConfig_Value(const QByteArray &image, QList<int> *refused) {
    if (image.size() != ConfigImageSize)
        return false;
    for (const ParameterRow &r : parameterTable()) {
        if (r.kind == ParamKind::Text)
            applyText(r, image);
        else if (r.kind != ParamKind::Reserved && r.coding != Coding::DescriptionLength &&
                 !applyRaw(r, imageWord(image, r.offset)) && refused)
            *refused << r.number; // a refused value changes nothing
    }
    return true;
}

void ConfigModel::Stand_Value() {
    for (const ParameterRange &range : standValueOrder())
        for (const ParameterRow &r : parameterTable())
            if (r.number >= range.first && r.number <= range.last && r.kind != ParamKind::Reserved)
                applyRaw(r, uint16_t(r.start));
}

std::optional<uint16_t> ConfigModel::encodeNumeric(const ParameterRow &r, Failure *error) const {
    const QStringList controls = controlsOf(r);
    auto fail = [&](const Failure &why) -> std::optional<uint16_t> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    switch (r.kind) {
    case ParamKind::List:
    case ParamKind::Slider:
    case ParamKind::Flag:
        return uint16_t(value(controls[0]));
    case ParamKind::NumberBox:
        break;
    case ParamKind::Coded:
        switch (r.coding) {
        case Coding::Poles:
            break;
        case Coding::DayOfMonth:
            return uint16_t(value(controls[0]) + 1);
        case Coding::StartType:
        case Coding::PowerOnMode:
            for (int i = 0; i < controls.size(); ++i)
                if (value(controls[i]) == 1)
                    return uint16_t(i);
            return fail({FailureCode::NoOptionSelected, {controls.join(u'/')}});
        case Coding::ModuleType:
            return ModuleTypeWritten;
        case Coding::ModuleAddress:
            return uint16_t(value(controls[AddressSetting]));
        case Coding::CrankDisconnect: {
            const int code = crankDisconnectCode(value(controls[0]) != 0,
                                                 value(controls[1]) != 0, value(controls[2]) != 0);
            if (code < 0)
                return fail({FailureCode::NoCrankDisconnect});
            return uint16_t(code);
        }
        case Coding::DescriptionLength:
            return uint16_t(text(controls[0]).size()); // before the codec trims it
        default:
            return fail({FailureCode::NoNumericValue, {QString::number(r.number)}});
        }
        break;
    default:
        return fail({FailureCode::NoNumericValue, {QString::number(r.number)}});
    }
    // Number boxes: the number in the text, rounded to an integer.
    const QString t = text(controls[0]);
    const std::optional<double> v = editing::wholeNumber(t);
    if (!v)
        return fail({FailureCode::NotANumber, {controls[0], t}});
    const double rounded = editing::roundHalfEven(*v);
    if (rounded < 0 || rounded > 65535)
        return fail({FailureCode::OutOfRegister, {controls[0], t}});
    return uint16_t(rounded);
}

std::optional<QList<ConfigModel::EncodedItem>> ConfigModel::encodedItems(Failure *error) const {
    // Every number first, so a bad number box fails before any text is encoded.
    QList<EncodedItem> items;
    for (const ParameterRow &r : parameterTable()) {
        if (r.kind == ParamKind::Reserved)
            continue;
        if (r.kind == ParamKind::Text) {
            items.append(EncodedItem{r.number, {}});
            continue;
        }
        const std::optional<uint16_t> v = encodeNumeric(r, error);
        if (!v)
            return std::nullopt;
        items.append(EncodedItem{r.number, {*v}});
    }
    for (EncodedItem &e : items) {
        const ParameterRow &r = *parameterRow(e.parameter);
        if (r.kind != ParamKind::Text)
            continue;
        const Item &i = *item(controlsOf(r)[0]);
        // setText keeps every stored text storable, so trimming is all that can change.
        e.values = encodeText(trimSpaces(i.text), r.registers, i.encoding);
    }
    return items;
}

std::optional<QList<ConfigModel::EncodedItem>> ConfigModel::encode(Failure *error) {
    std::optional<QList<EncodedItem>> items = encodedItems(error);
    if (!items)
        return std::nullopt;
    for (const ParameterRow &r : parameterTable()) {
        if (r.kind != ParamKind::Text)
            continue;
        Item &i = *item(controlsOf(r)[0]);
        storeText(i, trimSpaces(i.text));
    }
    return items;
}

std::optional<QByteArray> ConfigModel::image(Failure *error) const {
    const std::optional<QList<EncodedItem>> items = encodedItems(error);
    if (!items)
        return std::nullopt;
    return imageOf(*items);
}

QByteArray ConfigModel::imageOf(const QList<EncodedItem> &items) {
    QByteArray image = emptyConfigImage();
    for (const EncodedItem &e : items)
        for (qsizetype k = 0; k < e.values.size(); ++k)
            setImageWord(image, imageOffset(e.parameter + int(k)), e.values[k]);
    return image;
}

std::optional<QList<uint16_t>> ConfigModel::fileFields(Failure *error) {
    const std::optional<QList<EncodedItem>> items = encode(error);
    if (!items)
        return std::nullopt;
    QList<uint16_t> fields(MainParameterCount + SixtyHzParameterCount, 0);
    for (const EncodedItem &e : *items)
        for (qsizetype k = 0; k < e.values.size(); ++k)
            fields[fieldIndex(e.parameter + int(k))] = e.values[k];
    return fields;
}

} // namespace trv
