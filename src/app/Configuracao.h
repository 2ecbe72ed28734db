#pragma once
// Settings: an optional Vuveruzarav.ini in the start directory overrides the built-in values;
// without it the program behaves as shipped.

#include <QString>

namespace vvz {

class Configuracao {
public:
    /// Reads <pasta>/Vuveruzarav.ini when it exists; otherwise every value is the built-in one.
    static Configuracao carregar(const QString& pasta);

    /// The value of [secao] chave, or the built-in value when the file does not set it.
    QString valor(const QString& secao, const QString& chave, const QString& padrao) const;

private:
    QString arquivo_;
};

/// [Cache] Pasta: the folder that stands for the Internet cache ("" for none).
QString pastaCache(const Configuracao& config);

}  // namespace vvz
