// Texts of the system code page: the one place where the core converts 8-bit text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

std::string AnsiFromText(std::u16string_view S);
std::u16string TextFromAnsi(std::string_view S);
std::u16string TextFromCodePage(std::string_view S, uint32_t CodePage);
