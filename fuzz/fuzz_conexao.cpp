// Any text as an ODBC connect string of a linked table: the one reader, the lookup of keys, the
// masking of passwords and the check before a connection must survive it. Every attribute read
// back is found again by its key (the first of that key). The masked text reads as the same
// items, no password value survives in it, and masking it again changes nothing. A string the
// check lets through is given to the driver manager as a text that reads back as the same items,
// with no driver named by path and none unregistered, no file data source, no repeated key.

#include "Verificar.h"
#include "data/Conexao.h"
#include "engine/Odbc.h"

#include <QSet>
#include <cstddef>
#include <cstdint>

using vvz::fuzz::verificar;
using vvz::motor::ParConexao;

namespace {

bool ehSenha(const QString& chave) {
    return chave.compare(QStringLiteral("PWD"), Qt::CaseInsensitive) == 0 ||
           chave.compare(QStringLiteral("PASSWORD"), Qt::CaseInsensitive) == 0;
}

void conferirMascara(const QString& texto) {
    const std::vector<ParConexao> antes = vvz::motor::paresDaConexao(texto);
    const QString limpo = vvz::fSemSenhas(texto);
    const std::vector<ParConexao> depois = vvz::motor::paresDaConexao(limpo);
    verificar(antes.size() == depois.size());
    for (std::size_t i = 0; i < antes.size() && i < depois.size(); ++i) {
        const ParConexao& a = antes[i];
        const ParConexao& d = depois[i];
        verificar(a.chave == d.chave && a.temValor() == d.temValor());
        // A password item's value is masked; another item's may be (a sentence's last word
        // before "=" is its key) but is otherwise left as it was.
        const QString mascara = QString::fromLatin1(vvz::kSenhaMascarada);
        if (a.temValor() && a.fim > a.inicioValor && ehSenha(a.chave))
            verificar(d.valor == mascara);
        else
            verificar(d.valor == a.valor || d.valor == mascara);
        // What lies outside the value is as it was.
        verificar(texto.mid(a.inicio, (a.temValor() ? a.inicioValor : a.fim) - a.inicio) ==
                  limpo.mid(d.inicio, (d.temValor() ? d.inicioValor : d.fim) - d.inicio));
    }
    verificar(vvz::fSemSenhas(limpo) == limpo);
}

void conferirRecusa(const QString& texto) {
    vvz::motor::RegistroOdbc registro;
    registro.drivers = {QStringLiteral("PostgreSQL Unicode"), QStringLiteral("SQLite3")};
    registro.fontes = {QStringLiteral("loja")};
    QString canonica;
    const auto recusa = vvz::motor::recusaDaConexao(texto, registro, &canonica);
    if (recusa) {
        verificar(recusa->numero == vvz::motor::servidor::kConexaoFalhou);
        verificar(!recusa->descricao.isEmpty());
        return;
    }
    std::vector<ParConexao> esperados;
    for (const ParConexao& p : vvz::motor::paresDaConexao(texto.trimmed()))
        if (p.temValor() && !p.chave.isEmpty()) esperados.push_back(p);
    const std::vector<ParConexao> lidos = vvz::motor::paresDaConexao(canonica);
    verificar(lidos.size() == esperados.size());
    QSet<QString> chaves;
    for (std::size_t i = 0; i < lidos.size() && i < esperados.size(); ++i) {
        const ParConexao& p = lidos[i];
        verificar(p.chave == esperados[i].chave && p.valor == esperados[i].valor);
        verificar(!p.sobraDepoisDasChaves);
        const QString chave = p.chave.toUpper();
        verificar(!chaves.contains(chave));
        chaves.insert(chave);
        verificar(chave != QStringLiteral("FILEDSN") && chave != QStringLiteral("SAVEFILE"));
        if (chave == QStringLiteral("DRIVER"))
            verificar(registro.drivers.contains(p.valor, Qt::CaseInsensitive));
        if (chave == QStringLiteral("DSN"))
            verificar(registro.fontes.contains(p.valor, Qt::CaseInsensitive));
    }
    // What the driver manager gets needs no further check.
    QString outra;
    verificar(!vvz::motor::recusaDaConexao(canonica, registro, &outra) && outra == canonica);
}

}  // namespace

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
    conferirMascara(texto);
    conferirRecusa(texto);
    return 0;
}
