#pragma once
// The maker's web page answers with a recordset persisted as an XML rowset: a schema that names
// the columns, then one element per row whose attributes hold the values.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vvz {

struct RowsetAdo {
    QStringList colunas;
    /// One value per column in every row; a value the row does not carry is null.
    std::vector<std::vector<std::optional<QString>>> linhas;

    /// The index of the column with exactly this name (case counts), or -1.
    int coluna(const QString& nome) const;
};

/// The largest answer the reader takes; the client stops receiving past it.
constexpr qsizetype kTamanhoMaximoRowset = 16 * 1024 * 1024;

/// Reads the answer into rowset (replacing what it held). Prefixes are free: elements and
/// attributes are found by namespace. Fails with a Portuguese message in erro when the answer is
/// not XML, has no schema or row definition, or is too big to be an answer of the page.
bool lerRowsetAdo(const QByteArray& xml, RowsetAdo& rowset, QString& erro);

}  // namespace vvz
