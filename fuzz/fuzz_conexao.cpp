// Any text as an ODBC connect string of a linked table: the attribute list, the lookup of its
// keys and the removal of passwords must survive it. Every attribute read back is found again by
// its key (the first of that key), and no password attribute's value survives the cleaning.

#include "Verificar.h"
#include "data/Conexao.h"

#include <cstddef>
#include <cstdint>

using vvz::fuzz::verificar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QString texto =
        QString::fromUtf8(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    const std::vector<vvz::AtributoConexao> atributos = vvz::fAtributosConexao(texto);
    for (const vvz::AtributoConexao& a : atributos) {
        verificar(!a.chave.isEmpty());
        verificar(!a.chave.contains(QLatin1Char(';')) && !a.chave.contains(QLatin1Char('=')));
        const QString valor = vvz::fValorConexao(texto, a.chave);
        // The first attribute of that key gives the value.
        for (const vvz::AtributoConexao& b : atributos)
            if (b.chave.compare(a.chave, Qt::CaseInsensitive) == 0) {
                verificar(valor == b.valor);
                break;
            }
    }
    const QString limpo = vvz::fSemSenhas(texto, {QStringLiteral("segredo")});
    verificar(!limpo.contains(QStringLiteral("segredo")));
    verificar(vvz::fValorConexao(limpo, QStringLiteral("PWD")).isEmpty());
    verificar(vvz::fValorConexao(limpo, QStringLiteral("PASSWORD")).isEmpty());
    return 0;
}
