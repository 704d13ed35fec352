#pragma once

#include "request_frame.h"

#include <cstdint>

// Every request the tool sends to the module.
namespace trv::requests {

constexpr uint8_t FuncReadBits = 1;
constexpr uint8_t FuncReadRegisters = 3;
constexpr uint8_t FuncRemoteCommand = 5;
constexpr uint8_t FuncWriteRegister = 6;

// Register writes go to address 0; the module answers them with an 8-byte echo.
constexpr uint8_t WriteAddress = 0;
constexpr uint8_t DefaultModuleAddress = 1;

struct ReadRequest {
    uint8_t func;
    uint16_t start;
    uint16_t count;
    int replySize;
};

constexpr ReadRequest Version{FuncReadRegisters, 50, 1, registerReplySize(1)};
constexpr ReadRequest ConfigBlock1{FuncReadRegisters, 52, 100, registerReplySize(100)};
// Modules of version 1.6 and older have 70 parameters in block 2 and no block 3.
constexpr ReadRequest ConfigBlock2Short{FuncReadRegisters, 152, 70, registerReplySize(70)};
constexpr ReadRequest ConfigBlock2Long{FuncReadRegisters, 152, 82, registerReplySize(82)};
constexpr ReadRequest ConfigBlock3{FuncReadRegisters, 500, 21, registerReplySize(21)};
constexpr ReadRequest CaptionBlock{FuncReadRegisters, 52, 81, registerReplySize(81)};
constexpr ReadRequest MeasurementBlock{FuncReadRegisters, 0, 52, registerReplySize(52)};
constexpr ReadRequest StatusBits{FuncReadBits, 0, 80, bitReplySize(80)};
constexpr ReadRequest CalibrationCoefficients{FuncReadRegisters, 136, 17, registerReplySize(17)};

static_assert(ConfigBlock1.replySize == 205 && ConfigBlock2Short.replySize == 145 &&
              ConfigBlock2Long.replySize == 169 && ConfigBlock3.replySize == 47 &&
              CaptionBlock.replySize == 167 && MeasurementBlock.replySize == 109 &&
              StatusBits.replySize == 15 && CalibrationCoefficients.replySize == 39 &&
              Version.replySize == 7);

constexpr uint16_t VersionRegister = 50;

// Remote commands: function 5 to the module, start = button index, value 0x00FF
// (not the 0xFF00 of the usual coil-on convention).
constexpr uint16_t RemoteCommandValue = 0x00FF;
constexpr int RemoteCommandCount = 5;

// Configuration parameter n is written at register n and read back at 52 + n
// (main range 0..181) or at n (60 Hz set 500..520).
constexpr uint16_t ConfigReadOffset = 52;
constexpr int MainParameterLast = 181;
constexpr int SixtyHzFirst = 500;
constexpr int SixtyHzLast = 520;

constexpr uint16_t RunHoursRegister = 192; // 192..195
constexpr uint16_t StartsRegister = 196;   // 196..197
constexpr uint16_t ClockRegister = 200;    // 200..205: year-2000, month, day, h, m, s
constexpr uint16_t CalibrationWriteFirst = 84; // 84..100, read back at 136..152

} // namespace trv::requests
