// Any text as the programs named to --baixar: either every comma-separated part is one of the
// four package codes (case and blanks around it ignored) and the flags name exactly those, or
// the part reported as unknown is one of the parts and is no code.

#include "Verificar.h"
#include "app/ExecucaoDownloads.h"

#include <cstddef>
#include <cstdint>

using vvz::fuzz::verificar;

namespace {

const vvz::Programa* doCodigo(const QString& parte) {
    for (const vvz::Programa& p : vvz::programas())
        if (p.codigo.compare(parte.trimmed(), Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QString texto =
        QString::fromUtf8(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    QString desconhecido;
    const auto marcados = vvz::fProgramasDosCodigos(texto, desconhecido);
    const QStringList partes = texto.split(QLatin1Char(','));
    if (!marcados) {
        bool achou = false;
        for (const QString& parte : partes)
            if (parte.trimmed() == desconhecido && !doCodigo(parte)) achou = true;
        verificar(achou);
        return 0;
    }
    std::array<bool, vvz::kNumeroProgramas> esperados{};
    for (const QString& parte : partes) {
        const vvz::Programa* p = doCodigo(parte);
        verificar(p != nullptr);
        esperados[static_cast<std::size_t>(p->numero)] = true;
    }
    verificar(*marcados == esperados);
    return 0;
}
