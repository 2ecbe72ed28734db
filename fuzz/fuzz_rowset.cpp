// Any bytes as the web page's answer. Besides surviving, the reader must keep its promises: a
// message exactly when it fails, nothing read then, and one value per column in every row.

#include "net/RowsetAdo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArray xml = QByteArray::fromRawData(reinterpret_cast<const char*>(dados),
                                                   static_cast<qsizetype>(tamanho));
    vvz::RowsetAdo rowset;
    QString erro;
    const bool ok = vvz::lerRowsetAdo(xml, rowset, erro);
    if (ok == !erro.isEmpty()) __builtin_trap();
    if (!ok && (!rowset.colunas.isEmpty() || !rowset.linhas.empty())) __builtin_trap();
    for (const auto& linha : rowset.linhas)
        if (linha.size() != static_cast<std::size_t>(rowset.colunas.size())) __builtin_trap();
    for (qsizetype i = 0; i < rowset.colunas.size(); ++i)
        if (rowset.coluna(rowset.colunas[i]) > i) __builtin_trap();
    return 0;
}
