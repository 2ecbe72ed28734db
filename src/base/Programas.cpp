#include "Programas.h"

namespace vvz {

const std::array<Programa, kNumeroProgramas>& programas() {
    static const std::array<Programa, kNumeroProgramas> tabela{{
        {kProgramaMagnus, QStringLiteral("Magnus"), QStringLiteral("MAG"),
         QStringLiteral("TALVO.EXE"), QStringLiteral("Talvo.exe"), true,
         QStringLiteral("VERSAOTALVOMAG"), true},
        {kProgramaTRM, QStringLiteral("TRM"), QStringLiteral("TRM"), QStringLiteral("TRM.EXE"),
         QStringLiteral("Trm.exe"), true, QStringLiteral("VERSAOTALVOTRM"), false},
        {kProgramaBLC, QStringLiteral("BLC"), QStringLiteral("BLC"), QStringLiteral("BLC.EXE"),
         QStringLiteral("Blc.exe"), true, QStringLiteral("VERSAOTALVOBLC"), false},
        {kProgramaOF, QStringLiteral("Talvo OF"), QStringLiteral("OF"),
         QStringLiteral("TALVOOF.EXE"), QStringLiteral("TalvoOF.exe"), false, QString(), true},
    }};
    return tabela;
}

const Programa* programa(int numero) {
    if (numero < 0 || numero >= kNumeroProgramas) return nullptr;
    return &programas()[static_cast<std::size_t>(numero)];
}

const Programa* programaDoExecutavel(const QString& nome) {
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
    return p ? p->cookie.toLatin1() : QByteArray();
}

std::optional<Pacote> fPacoteDoArquivo(const QString& nome) {
    const QString n = nome.toUpper();
    for (const Programa& p : programas()) {
        // The main line's codes keep six digits of the version, Talvo OF's seven; a name is a
        // package only when the version starts as that line's versions do.
        const QString inicio = p.familiaPrincipal ? QStringLiteral("1") : QStringLiteral("11");
        if (n.startsWith(p.codigo + inicio))
            return Pacote{&p, n.mid(p.codigo.size(), p.familiaPrincipal ? 6 : 7)};
    }
    return std::nullopt;
}

QString nomePacote(const Programa& programa, const QString& codigo) {
    return programa.codigo + codigo + QStringLiteral(".EXE");
}

}  // namespace vvz
