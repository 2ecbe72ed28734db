#pragma once
// Name comparison as the updater's home platform does it, shared by both sides of the seam.

#include <string>

namespace vvz::plataforma::detalhe {

/// The name folded for a comparison that ignores case: ASCII and the Latin letters of UTF-8.
std::u32string dobrar(const std::string& s);

/// The folded name matches the folded pattern, '*' and '?' as wildcards.
bool casa(const std::u32string& nome, const std::u32string& padrao);

}  // namespace vvz::plataforma::detalhe
