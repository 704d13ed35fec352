#include "config_transfer.h"

#include "config_image.h"
#include "link/request_frame.h"
#include "link/requests.h"
#include "link/serial_link.h"

namespace trv {

namespace {

bool readBlock(SerialLink &link, uint8_t address, const requests::ReadRequest &r)
{
    return link.Read(address, r.func, int16_t(r.start), r.count, r.replySize);
}

// The data bytes of a block reply (without address, function, count and CRC) to
// the image offset of its first parameter.
void placeData(QByteArray &image, const QByteArray &reply, int firstParameter)
{
    const QByteArray data = reply.mid(3, reply.size() - 5);
    image.replace(imageOffset(firstParameter), data.size(), data);
}

} // namespace

std::optional<int16_t> readModuleVersion(SerialLink &link, uint8_t address)
{
    if (!readBlock(link, address, requests::Version))
        return std::nullopt;
    return moduleVersionOf(
        replyRegister(link.Reply_Buf, requests::Version.start, requests::VersionRegister));
}

ConfigReadResult readConfigImage(SerialLink &link, uint8_t address)
{
    using Outcome = ConfigReadResult::Outcome;
    ConfigReadResult result;
    if (!link.isOpen())
        return result;
    result.version = readModuleVersion(link, address);
    if (!result.version) {
        result.outcome = Outcome::VersionFailed;
        return result;
    }
    QByteArray image = emptyConfigImage();
    if (!readBlock(link, address, requests::ConfigBlock1)) {
        result.outcome = Outcome::Block1Failed;
        return result;
    }
    // Block 1 comes whole: its header bytes and parameters 0..99.
    image.replace(0, link.Reply_Buf.size() - 2, link.Reply_Buf.left(link.Reply_Buf.size() - 2));

    const bool shortModule = hasShortConfiguration(*result.version);
    const auto &block2 = shortModule ? requests::ConfigBlock2Short : requests::ConfigBlock2Long;
    if (!readBlock(link, address, block2)) {
        result.outcome = Outcome::Block2Failed;
        return result;
    }
    placeData(image, link.Reply_Buf, 100);
    if (!shortModule) {
        if (!readBlock(link, address, requests::ConfigBlock3)) {
            result.outcome = Outcome::Block3Failed;
            return result;
        }
        placeData(image, link.Reply_Buf, SixtyHzFirstParameter);
    }
    result.image = image;
    result.outcome = Outcome::Ok;
    return result;
}

ConfigWriteResult writeConfig(SerialLink &link, ConfigModel &model, uint8_t address,
                              const ConfigWriteHooks &hooks)
{
    // Encode first: a number box that holds no number stops the write before
    // anything reaches the module.
    Failure error;
    const auto items = model.encode(&error);
    if (!items) {
        ConfigWriteResult result;
        result.error = error;
        return result;
    }
    return writeConfigItems(link, *items, address, hooks);
}

ConfigWriteResult writeConfigItems(SerialLink &link, const QList<ConfigModel::EncodedItem> &items,
                                   uint8_t address, const ConfigWriteHooks &hooks)
{
    using Outcome = ConfigWriteResult::Outcome;
    ConfigWriteResult result;
    result.sentImage = ConfigModel::imageOf(items);
    for (const ConfigModel::EncodedItem &item : items)
        result.registersPlanned += int(item.values.size());
    // A failed version read changes nothing and the write goes on.
    result.version = readModuleVersion(link, address);
    if (hooks.versionChecked)
        hooks.versionChecked(result.version);

    const auto cancelled = [&] { return hooks.cancelled && hooks.cancelled(); };
    const auto stopRequested = [&] { return hooks.stopRequested && hooks.stopRequested(); };
    bool collided = false;
    bool interrupted = false;
    const auto write = [&](int parameter, uint16_t value) {
        if (stopRequested()) {
            interrupted = true;
            result.outcome = Outcome::Interrupted;
            return false;
        }
        const bool ok = link.WriteConfig_Value(requests::WriteAddress,
                                               requests::FuncWriteRegister, int16_t(parameter),
                                               value);
        // A register that failed once a stop was asked for ends the write as interrupted.
        if (!ok && stopRequested()) {
            interrupted = true;
            result.outcome = Outcome::Interrupted;
            result.failedParameter = parameter;
            return false;
        }
        if (ok && !link.lastEchoIntact()) {
            collided = true;
            result.outcome = Outcome::Collision;
            result.failedParameter = parameter;
            result.error = {FailureCode::EchoCollision, {QString::number(parameter)}};
            return false;
        }
        result.registersWritten += ok;
        return ok;
    };

    for (const ConfigModel::EncodedItem &item : items) {
        const bool mainRange = item.parameter < SixtyHzFirstParameter;
        if (item.values.size() == 1) {
            if (!write(item.parameter, item.values.first())) {
                if (!collided && !interrupted) {
                    result.outcome = Outcome::Failed;
                    result.failedParameter = item.parameter;
                }
                return result;
            }
        } else {
            // A text run: a cancelled register ends only this item.
            for (int i = 0; i < item.values.size(); ++i) {
                if (!write(item.parameter + i, item.values[i])) {
                    if (collided || interrupted)
                        return result;
                    result.notWritten << item.parameter;
                    break;
                }
            }
        }
        if (mainRange && hooks.progress)
            hooks.progress(writeProgress(item.parameter));
        if (cancelled()) {
            result.outcome = Outcome::Cancelled;
            return result;
        }
    }
    result.outcome = Outcome::Completed;
    return result;
}

} // namespace trv
