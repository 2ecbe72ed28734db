// Any cookie file content through the version rewrite: the first byte picks the cookie name and
// the version, the rest is the file. The result is checked against a plain reading of the rule,
// and a second rewrite with the same version must find nothing left to change.

#include "Verificar.h"
#include "update/Cookies.h"

#include <cstddef>
#include <cstdint>

using vvz::fuzz::verificar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    if (tamanho == 0) return 0;
    static const QByteArray kNomes[] = {"VERSAOTALVOMAG", "VERSAOTALVOTRM", "VERSAOTALVOBLC"};
    static const qint64 kVersoes[] = {110123, 0, 7, 9223372036854775807LL};
    const QByteArray& nome = kNomes[dados[0] % 3];
    const qint64 versao = kVersoes[(dados[0] / 3) % 4];
    const QByteArray conteudo =
        QByteArray(reinterpret_cast<const char*>(dados + 1), static_cast<qsizetype>(tamanho - 1));

    bool alterou = true;
    const QByteArray novo = vvz::fReescreverCookie(conteudo, nome, versao, &alterou);

    // Where the rule puts the value: after the first name (ASCII case ignored, as toLower does
    // in Qt 6) and its separator, the run of digits there.
    const qsizetype posicao = conteudo.toLower().indexOf(nome.toLower());
    const qsizetype valor = posicao < 0 ? -1 : posicao + nome.size() + 1;
    if (valor < 0 || valor > conteudo.size()) {
        verificar(!alterou && novo == conteudo);
        return 0;
    }
    qsizetype fim = valor;
    while (fim < conteudo.size() && conteudo[fim] >= '0' && conteudo[fim] <= '9') ++fim;
    const QByteArray digitos = QByteArray::number(versao);
    const QByteArray esperado = conteudo.left(valor) + digitos + conteudo.mid(fim);

    verificar(alterou == (esperado != conteudo));
    verificar(novo == esperado);
    if (!alterou) return 0;
    verificar(novo.startsWith(conteudo.left(valor)));
    verificar(novo.endsWith(conteudo.mid(fim)));

    bool deNovo = true;
    verificar(vvz::fReescreverCookie(novo, nome, versao, &deNovo) == novo && !deNovo);
    return 0;
}
