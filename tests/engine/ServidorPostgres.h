#pragma once
// The PostgreSQL server of the tests: its ODBC connect string comes from VVZ_ODBC_PG, or from
// the file that the ctest set-up writes (named by VVZ_ODBC_PG_ARQUIVO).

#include <QFile>
#include <QString>
#include <optional>

namespace vvz::teste {

inline constexpr const char* kSemPostgres =
    "no PostgreSQL server: set VVZ_ODBC_PG to an ODBC connect string, or run through ctest, "
    "whose set-up starts one (scripts/postgres-teste.sh)";

inline bool emIntegracaoContinua() {
    return qEnvironmentVariable("CI") == QStringLiteral("true");
}

inline std::optional<QString> conexaoPostgres() {
    const QString direta = qEnvironmentVariable("VVZ_ODBC_PG").trimmed();
    if (!direta.isEmpty()) return direta;
    QFile arquivo(qEnvironmentVariable("VVZ_ODBC_PG_ARQUIVO"));
    if (arquivo.fileName().isEmpty() || !arquivo.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString lida = QString::fromUtf8(arquivo.readAll()).trimmed();
    if (lida.isEmpty()) return std::nullopt;
    return lida;
}

}  // namespace vvz::teste
