// The Data Matrix kit's one export, Bar2Ddmf: a text into a Data Matrix symbol, answered as
// rows of letters 'A' to 'P' (each letter a 2 x 2 block of modules, its four bits top-left,
// top-right, bottom-left, bottom-right), every row ended by CR LF, the whole by a zero byte.
#pragma once

#include <cstdint>

namespace dmbcd {
// The buffers the caller hands over: the text with its zero byte, and the answer.
constexpr int kTextBufferBytes = 2000;
constexpr int kAnswerBufferBytes = 5932;
}  // namespace dmbcd

// text: kTextBufferBytes bytes; length: bytes of text used; shape: 0 square, 1 rectangular;
// option: unused, 0; answer: kAnswerBufferBytes bytes. Returns 0 when answer holds a symbol,
// else a non-zero code and an empty answer.
extern "C" std::int32_t Bar2Ddmf(char* text, std::int32_t* length, std::int32_t* shape,
                                 std::int32_t* option, char* answer);
using TBar2Ddmf = std::int32_t (*)(char*, std::int32_t*, std::int32_t*, std::int32_t*, char*);
