/*
 * Holds the table of the four programs, built on the first call, and the lookups over it: by
 * number, by executable name and by package file name. A program's numero doubles as its index
 * into the table and into the per-program flag arrays, so the order of the entries must follow
 * their numbers. Package names are matched against each program's code and its version line's
 * digit pattern.
 */
#include "Programas.h"

#include <algorithm>

namespace vvz {

const std::array<Programa, kNumeroProgramas>& programas() {
    static const std::array<Programa, kNumeroProgramas> tabela{{
        {.numero = kProgramaMagnus,
         .nome = QStringLiteral("Magnus"),
         .codigo = QStringLiteral("MAG"),
         .executavel = QStringLiteral("TALVO.EXE"),
         .executavelCopia = QStringLiteral("Talvo.exe"),
         .familiaPrincipal = true,
         .cookie = QStringLiteral("VERSAOTALVOMAG"),
         .temPreparo = true,
         .nomeNaFicha = QStringLiteral("Magnus")},
        {.numero = kProgramaTRM,
         .nome = QStringLiteral("TRM"),
         .codigo = QStringLiteral("TRM"),
         .executavel = QStringLiteral("TRM.EXE"),
         .executavelCopia = QStringLiteral("Trm.exe"),
         .familiaPrincipal = true,
         .cookie = QStringLiteral("VERSAOTALVOTRM"),
         .nomeNaFicha = QStringLiteral("TRM")},
        {.numero = kProgramaBLC,
         .nome = QStringLiteral("BLC"),
         .codigo = QStringLiteral("BLC"),
         .executavel = QStringLiteral("BLC.EXE"),
         .executavelCopia = QStringLiteral("Blc.exe"),
         .familiaPrincipal = true,
         .cookie = QStringLiteral("VERSAOTALVOBLC"),
         .nomeNaFicha = QStringLiteral("BLC")},
        {.numero = kProgramaOF,
         .nome = QStringLiteral("Talvo OF"),
         .codigo = QStringLiteral("OF"),
         .executavel = QStringLiteral("TALVOOF.EXE"),
         .executavelCopia = QStringLiteral("TalvoOF.exe"),
         .temPreparo = true,
         .nomeNaFicha = QStringLiteral("Oficina")},
    }};
    return tabela;
}

const Programa* programa(int numero) {
    // A negative or too large number gives nullptr instead of reading past the table.
    if (numero < 0 || numero >= kNumeroProgramas) return nullptr;
    return &programas()[static_cast<std::size_t>(numero)];
}

const Programa* programaDoExecutavel(const QString& nome) {
    // Upper-casing only the argument is enough because every executavel in the table is written in
    // upper case.
    const QString maiusculo = nome.toUpper();
    for (const Programa& p : programas())
        if (p.executavel == maiusculo) return &p;
    return nullptr;
}

bool algumDaLinhaPrincipal(const std::array<bool, kNumeroProgramas>& flags) {
    for (const Programa& p : programas())
        if (p.familiaPrincipal && flags[static_cast<std::size_t>(p.numero)]) return true;
    return false;
}

QString arquivoPreparo() {
    return QStringLiteral("PREPARO.EXE");
}

QByteArray fNomeCookie(const QString& executavel) {
    const Programa* p = programaDoExecutavel(executavel);
    // Talvo OF has no cookie in the table, so its executable gives the same empty array as an
    // unknown name.
    return p ? p->cookie.toLatin1() : QByteArray();
}

std::optional<Pacote> fPacoteDoArquivo(const QString& nome) {
    const QString n = nome.toUpper();
    const QString extensao = QStringLiteral(".EXE");
    for (const Programa& p : programas()) {
        // The main line's codes keep six digits of the version, Talvo OF's seven, starting as
        // that line's versions do; any other name (a copy, a longer number) is not a package
        // and must never be started.
        const QString inicio = p.familiaPrincipal ? QStringLiteral("1") : QStringLiteral("11");
        // The main line takes six digits after its code and Talvo OF seven.
        const qsizetype digitos = p.familiaPrincipal ? 6 : 7;
        // For "mag110123.exe" the upper-case name starts with "MAG1", ends in ".EXE" and is 3 + 6
        // + 4 = 13 long, so the code is "110123". "OF1101123.EXE" passes the same way with "OF11"
        // and 2 + 7 + 4. A copy such as "MAG110123 (2).EXE" fails on its length.
        if (!n.startsWith(p.codigo + inicio) || !n.endsWith(extensao) ||
            n.size() != p.codigo.size() + digitos + extensao.size())
            continue;
        const QString codigo = n.mid(p.codigo.size(), digitos);
        // The prefix and the length still let through names such as "MAG1X0123.EXE". Only an
        // all-digit code makes a package.
        if (std::all_of(codigo.cbegin(), codigo.cend(),
                        [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
            return Pacote{&p, codigo};
    }
    return std::nullopt;
}

QString nomePacote(const Programa& programa, const QString& codigo) {
    // Nothing is checked here. The result reads back through fPacoteDoArquivo only when codigo has
    // the digit pattern that function expects.
    return programa.codigo + codigo + QStringLiteral(".EXE");
}

}  // namespace vvz
