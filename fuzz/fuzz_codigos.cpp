// Any text as the programs named to --baixar, read alone and as the executable reads it from its
// command line (joined with '=' and as the next argument): either every comma-separated part is
// one of the four package codes (ASCII case and blanks around it ignored) and the flags name
// exactly those, or the first part that is no code is the one reported. The same bytes also
// build a list of codes that must be read back exactly: the comparisons run inside Qt, out of
// the fuzzer's sight, so mutating text alone seldom reaches a valid list.

#include "Verificar.h"
#include "app/Comandos.h"
#include "app/ExecucaoDownloads.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

using vvz::fuzz::verificar;

namespace {

using Marcados = std::array<bool, vvz::kNumeroProgramas>;

// The codes are ASCII: a part names one when, without its blanks, it is that code letter for
// letter in either case. Written apart from the reader, so a change there shows here.
const vvz::Programa* doCodigo(const QString& parte) {
    const QString t = parte.trimmed();
    for (const vvz::Programa& p : vvz::programas()) {
        bool igual = t.size() == p.codigo.size();
        for (qsizetype i = 0; igual && i < t.size(); ++i) {
            const char16_t c = t[i].unicode();
            const char16_t maiuscula =
                c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
            igual = maiuscula == p.codigo[i].unicode();
        }
        if (igual) return &p;
    }
    return nullptr;
}

// What the text must give: the flags, or the first part that is no code (trimmed).
struct Esperado {
    std::optional<Marcados> marcados;
    QString desconhecido;
};

Esperado esperado(const QString& texto) {
    Marcados m{};
    for (const QString& parte : texto.split(QLatin1Char(','))) {
        const vvz::Programa* p = doCodigo(parte);
        if (!p) return {std::nullopt, parte.trimmed()};
        m[static_cast<std::size_t>(p->numero)] = true;
    }
    return {m, {}};
}

// The command line must agree with the reader: the same flags, or a usage error naming the same
// part as an unknown program of --baixar.
void verificarLinha(const QStringList& argumentos, const QString& texto, const Esperado& e) {
    const auto lida = vvz::lerLinhaDeComando(vvz::comandos(), argumentos);
    if (const auto* erro = std::get_if<vvz::UsoIncorreto>(&lida)) {
        verificar(!e.marcados && erro->motivo == vvz::UsoIncorreto::Motivo::programa &&
                  erro->argumento == e.desconhecido &&
                  QByteArray(erro->comando) == QByteArrayLiteral("--baixar"));
        return;
    }
    const vvz::LinhaDeComando& linha = std::get<vvz::LinhaDeComando>(lida);
    verificar(linha.comando && QByteArray(linha.comando->nome) == QByteArrayLiteral("--baixar"));
    verificar(linha.valor == texto);
    // No codes at all means the programs ticked in the window.
    verificar(texto.isEmpty() ? !linha.programas : e.marcados && linha.programas == e.marcados);
}

void verificarTexto(const QString& texto) {
    const Esperado e = esperado(texto);
    QString desconhecido;
    const auto marcados = vvz::fProgramasDosCodigos(texto, desconhecido);
    verificar(marcados == e.marcados);
    if (!marcados) verificar(desconhecido == e.desconhecido);

    const QString programa = QStringLiteral("vuveruzarav");
    verificarLinha({programa, QStringLiteral("--baixar=") + texto}, texto, e);
    // As the next argument, a value that starts with a dash is an option instead.
    if (!texto.startsWith(u'-'))
        verificarLinha({programa, QStringLiteral("--baixar"), texto}, texto, e);
}

// Each byte one code: which (two bits), the case of its first three letters (three bits) and
// the blanks around it (three bits).
QString listaDosBytes(const std::uint8_t* dados, std::size_t tamanho, Marcados& marcados) {
    static const std::array<QString, 8> kBrancos = {QString(),
                                                    QStringLiteral(" "),
                                                    QStringLiteral("\t"),
                                                    QStringLiteral("  "),
                                                    QStringLiteral(" \t"),
                                                    QStringLiteral("\r\n"),
                                                    QStringLiteral("\v"),
                                                    QStringLiteral("\f")};
    QStringList partes;
    for (std::size_t i = 0; i < tamanho; ++i) {
        const vvz::Programa& p = vvz::programas()[dados[i] & 3];
        marcados[static_cast<std::size_t>(p.numero)] = true;
        QString codigo = p.codigo;
        for (qsizetype j = 0; j < codigo.size() && j < 3; ++j)
            if (dados[i] & (4 << j)) codigo[j] = codigo[j].toLower();
        const QString& branco = kBrancos[dados[i] >> 5];
        partes << branco + codigo + (i % 2 ? branco : QString());
    }
    return partes.join(QLatin1Char(','));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    verificarTexto(
        QString::fromUtf8(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho)));

    if (tamanho == 0) return 0;
    Marcados marcados{};
    const QString lista = listaDosBytes(dados, tamanho, marcados);
    verificar(esperado(lista).marcados == marcados);
    verificarTexto(lista);
    return 0;
}
