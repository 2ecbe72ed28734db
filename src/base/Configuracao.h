#pragma once
// Settings: an optional Vuveruzarav.ini in the start directory overrides the built-in values;
// without it the program behaves as shipped. Every key and its built-in value is read here and
// nowhere else. The file is read as the suite reads its INI files (platform/PerfilPrivado).

#include <QString>

namespace vvz {

class Configuracao {
public:
    /// Reads <pasta>/Vuveruzarav.ini when it exists; otherwise every value is the built-in one.
    static Configuracao carregar(const QString& pasta);

    /// [Site] Endereco: the site base address, without a trailing slash.
    QString enderecoSite() const;
    /// [Site] Chave: the cipher key shared with the site.
    QString chaveSite() const;
    /// [Site] ChavePublica: the maker's public key, the key line of a minisign public key file
    /// ("RW..."); "" (built in) when packages are not checked for a signature.
    QString chavePublicaSite() const;
    /// [Site] TempoLimite: the most seconds a request may take before it counts as failed.
    int tempoLimiteSite() const;
    /// [Base] Senha: the updater database's password.
    QString senhaBanco() const;
    /// [Cache] Pasta: the folder that stands for the Internet cache ("" for none).
    QString pastaCache() const;
    /// [Suite] Senha: the password of the suite's database files, which their callers pass to
    /// the data-access layer.
    QString senhaSuite() const;
    /// [Suite] SenhaAntiga1 and SenhaAntiga2: the two passwords of older suite files, which the
    /// layer replaces by the current one.
    QString senhaSuiteAntiga1() const;
    QString senhaSuiteAntiga2() const;
    /// [Dados] PastaTemp: the system's Temp folder, where the suite's INI files live.
    QString pastaTempIni() const;

private:
    /// The value of [secao] chave, or the built-in value when the file does not set it.
    QString valor(const QString& secao, const QString& chave, const QString& padrao) const;

    QString arquivo_;
};

}  // namespace vvz
