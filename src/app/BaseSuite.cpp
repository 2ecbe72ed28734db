/*
 * Creates and opens the suite database. fCriarBaseSuite builds the file with its two tables, then
 * reopens it to insert the configuration row and user 0. BaseSuiteDefinida::definir may create the
 * file first, then installs a new Camada_BaseDados as the shared layer and defines it on the file.
 * Its destructor releases the shared layer only when a definition succeeded.
 */
#include "BaseSuite.h"

#include "data/Camada_BaseDados.h"
#include "engine/Banco.h"

#include <QDir>
#include <QFileInfo>

namespace vvz {

namespace {

// The version and unit written into the configuration row of a new base.
const QString kVersaoBaseNova = QStringLiteral("9.0");
constexpr int kUnidadeNova = 1;

}  // namespace

Erro fCriarBaseSuite(const QString& vArquivo, const QString& vSenha) {
    const QStringList definicoes{
        QStringLiteral("CREATE TABLE ") + kTabelaConfig +
            QStringLiteral(" (MINHA_UN INTEGER, Versao TEXT)"),
        QStringLiteral(
            "CREATE TABLE Tabela_Fun (Codigo LONG PRIMARY KEY, Nome TEXT(50), TemaTalvo LONG)"),
    };
    // When an insert below fails, its error is returned but the file stays, holding the tables and
    // any row already inserted.
    if (Erro erro = motor::criarArquivo(vArquivo, vSenha, definicoes)) return erro;
    Erro erro;
    auto banco = motor::abrirArquivo(vArquivo, vSenha, erro);
    if (!banco) return erro;
    // Values are bound to the '?' marks by position: MINHA_UN gets kUnidadeNova and Versao gets
    // kVersaoBaseNova.
    if ((erro = banco->executar(QStringLiteral("INSERT INTO ") + kTabelaConfig +
                                    QStringLiteral(" (MINHA_UN, Versao) VALUES (?, ?)"),
                                {kUnidadeNova, kVersaoBaseNova})))
        return erro;
    return banco->executar(
        QStringLiteral("INSERT INTO Tabela_Fun (Codigo, Nome, TemaTalvo) VALUES (?, ?, NULL)"),
        {0, QStringLiteral("Usuário")});
}

BaseSuiteDefinida::~BaseSuiteDefinida() {
    if (!arquivo_.isEmpty()) pLiberarCamadaCompartilhada();
}

Erro BaseSuiteDefinida::definir(Ambiente& amb, const QString& vArquivo, bool vCriar) {
    // A relative name is resolved against PastaInicial; an absolute one is kept as it is.
    QString local = QDir(amb.estado.PastaInicial).absoluteFilePath(vArquivo);
    const QString senha = amb.config.senhaSuite();
    // fCriarBaseSuite fails on an existing file, so the existence check lets definir reuse an
    // existing base instead of failing.
    if (vCriar && !QFileInfo::exists(local))
        if (Erro erro = fCriarBaseSuite(local, senha)) return erro;
    // The layer is installed before BASE_Definir, which runs on it.
    pDefinirCamadaCompartilhada(std::make_unique<Camada_BaseDados>(amb));
    const Conclusao d = fCamadaCompartilhada()->BASE_Definir(
        local, QStringLiteral(";pwd=") + senha,
        {.rotinaQueChamaTemTratamentoErro = true, .copiarSQLParaTemp = false});
    if (!d.ok()) {
        // Released here on failure. arquivo_ stays empty, so the destructor does not release the
        // layer a second time.
        pLiberarCamadaCompartilhada();
        // A failed conclusion that carries no error of its own becomes kErroGeral, so the caller
        // always gets an error.
        return d.erro ? d.erro : Erro{erros::kErroGeral, {}};
    }
    arquivo_ = local;
    return {};
}

}  // namespace vvz
