// Any INI value through GetLong's conversion, checked against a plain reading of the rule: an
// optional sign and decimal digits (blanks around them dropped) within 32 bits give that number,
// more digits than fit give error 6, anything else error 13.

#include "Verificar.h"
#include "data/ClassINI.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

using vvz::fuzz::verificar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QString texto =
        QString::fromUtf8(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    const vvz::ClassINI::Longo r = vvz::fTextoParaLongo(texto);

    std::string t = texto.trimmed().toStdString();
    if (t.starts_with('+')) t.erase(0, 1);
    const std::size_t digitos = t.starts_with('-') ? 1 : 0;
    const bool numero = t.size() > digitos &&
                        t.find_first_not_of("0123456789", digitos) == std::string::npos &&
                        !texto.trimmed().startsWith(QStringLiteral("+-"));
    if (!numero) {
        verificar(r.erro.numero == vvz::erros::kTiposIncompativeis);
        return 0;
    }
    std::int64_t esperado = 0;
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), esperado);
    const bool cabe = erro == std::errc() && fim == t.data() + t.size() &&
                      esperado >= std::numeric_limits<std::int32_t>::min() &&
                      esperado <= std::numeric_limits<std::int32_t>::max();
    if (!cabe) {
        verificar(r.erro.numero == vvz::erros::kEstouro);
        return 0;
    }
    verificar(!r.erro && r.valor == esperado);
    return 0;
}
