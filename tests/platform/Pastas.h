#pragma once
// Where the Windows test program finds what the build put beside it.

#include "Temporaria.h"

#include <windows.h>

#include <string>

namespace vvz::teste {

/// The folder of the running test program (the build's test folder).
inline std::string pastaDoPrograma() {
    wchar_t nome[MAX_PATH * 4] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, nome, static_cast<DWORD>(std::size(nome)));
    return utf8(std::filesystem::path(std::wstring(nome, n)).parent_path());
}

inline std::string beiraDoPrograma(const std::string& nome) {
    return utf8((caminhoDe(pastaDoPrograma()) / caminhoDe(nome)).make_preferred());
}

inline std::wstring largo(const std::string& utf8) {
    return caminhoDe(utf8).wstring();
}

}  // namespace vvz::teste
