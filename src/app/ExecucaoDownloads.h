#pragma once
// The downloads run without its window: the programs offered (those with a location), the
// choice remembered in TABELA_DOWNLOADS, and the download of each ticked program's package of
// the site's current version into Versoes, with its SHA-256 digest where the site has one. The
// downloads window shows it; the headless --baixar drives it the same way.

#include "ModeloArvore.h"
#include "base/Ambiente.h"
#include "base/Erro.h"
#include "base/Programas.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace vvz {

class DownloadsWEB;

/// The package file of the program under the site's current versions (VersaoSiteOF for Talvo
/// OF, VersaoSite for the others); "" when the site gave no version for its line.
QString fPacoteDoSite(const Estado& estado, const Programa& programa);
/// The package's address on the site.
QString fEnderecoPacote(const Configuracao& config, const QString& pacote);
/// What the progress text starts with ("Magnus, ") and the size assumed until the site tells.
QString fTextoProgressoPrograma(const Programa& programa);
std::int64_t fTamanhoProvavel(const Programa& programa);

/// The programs of a list of codes ("MAG,OF", case ignored, blanks around a code ignored): a
/// flag per program number. No value, with the code, when one is unknown or empty.
std::optional<std::array<bool, kNumeroProgramas>> fProgramasDosCodigos(const QString& codigos,
                                                                       QString& desconhecido);

class ExecucaoDownloads : public QObject {
    Q_OBJECT
public:
    /// A package that did not arrive, and why.
    struct Falha {
        QString pacote;  ///< its file name, or the program's name when none could be made
        QString motivo;
    };
    enum class FimDosDownloads {
        nada,          ///< nothing ticked: no package requested, no message
        sucesso,       ///< every ticked package arrived (the success message was shown)
        comFalhas,     ///< some did not (the warning naming them was shown)
        interrompido,  ///< closed, the site unreachable or a database error: the run stopped
    };

    ExecucaoDownloads(Ambiente& amb, DownloadsWEB& controle, QObject* pai = nullptr);

    /// One root node per offered program, key "P" + number, the program's name, its image and
    /// its code as tag.
    ModeloArvore& tvDownloads() { return tvDownloads_; }
    bool botDownload() const { return botDownload_; }
    /// The tree and the button can be used (off during a run).
    bool controlesHabilitados() const { return habilitados_; }
    bool Fechando() const { return fechando_; }

    /// Fills the tree and ticks it from TABELA_DOWNLOADS. A database error is shown to the
    /// operator; the tree then stays unticked and usable. False after such an error.
    bool carregar();
    /// The button is enabled while any offered node is ticked.
    void pHabilitarDownload();
    /// Ticks the node of that program (when offered) from code.
    void marcar(int programa, bool marcado);

    /// Downloads every ticked program's package, one after the other, and records the choice of
    /// every offered program.
    FimDosDownloads baixar();
    /// The window is closing: the running download is cancelled and the run stops at its next
    /// check; the controls come back.
    void fechar();

    /// The packages that failed in the last run.
    const std::vector<Falha>& falhas() const { return falhas_; }

Q_SIGNALS:
    /// The enabled state of the tree or the button changed.
    void estadoAlterado();
    /// The site could not be reached: the window closes.
    void fechamentoPedido();
    /// One package starts or ends (ok, or the reason it failed).
    void pacoteIniciado(const QString& pacote);
    void pacoteTerminado(const QString& pacote, bool ok, const QString& motivo);

private:
    enum class Resultado { ok, falhou, parar };
    Resultado baixarPrograma(const Programa& p, const QString& pacote);
    /// Fetches the digest the site publishes beside the arrived package, checks the package
    /// against it and puts both in Versoes.
    Resultado conferirEGuardar(const QString& chegada, const QString& pacote, QString& motivo);
    /// With the maker's key set, the arrived package must carry its signature and match it;
    /// the reason otherwise ("… assinatura …"). `companheiros`: the small files that came with
    /// it, by extension.
    bool conferirAssinatura(const QString& arquivo,
                            const std::map<QString, QByteArray>& companheiros,
                            QString& motivo) const;
    /// The folder of Versoes where packages arrive.
    QString pastaChegada() const;
    /// Removes what a download of the package left where packages arrive.
    static void descartar(const QString& chegada, const QString& pacote);
    void habilitar(bool habilitado);
    void mostrarErroBanco(const Erro& erro);

    Ambiente& amb_;
    DownloadsWEB& controle_;
    ModeloArvore tvDownloads_;
    bool botDownload_ = true;
    bool habilitados_ = true;
    bool fechando_ = true;
    bool executando_ = false;
    std::vector<Falha> falhas_;
    // What the control reported during the current download.
    std::optional<std::pair<int, QString>> erroControle_;
    QElapsedTimer desdeUltimaPausa_;
};

}  // namespace vvz
