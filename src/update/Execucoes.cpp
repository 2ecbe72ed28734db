/*
 * Runs the two batch jobs of the update window: installing the downloaded packages into each
 * checked location, and putting a chosen backup back into them. Execucao holds references to the
 * application, its environment, its state and its history, and it gives both jobs the same start
 * and end. An update first starts the package of every participating program from the Versoes
 * folder and waits for that package's unpacked copy executable. Only after all packages are
 * unpacked does it replace files location by location, backing up the old executable under its
 * version. A restore first picks, for each program, the checked backup with the highest version,
 * then copies it over each checked location. Both jobs uncheck a location leaf as its files
 * succeed and write its cookie.
 */
#include "Execucoes.h"

#include "Cookies.h"
#include "Historico.h"
#include "Utilitarios.h"
#include "app/Aplicacao.h"
#include "app/PainelLocais.h"
#include "app/Programas.h"
#include "app/Regras.h"
#include "net/DadosArquivos.h"
#include "platform/Plataforma.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <array>

namespace vvz {

namespace {

namespace plat = plataforma;

// After its process has ended, the package gets this long to let its executable appear.
constexpr double kToleranciaPacote = 5.0;

// Every package gets these same arguments, in this order; they are converted to std::string again
// for each start.
const QStringList kArgumentosPacote{QStringLiteral("-U"), QStringLiteral("-Y"),
                                    QStringLiteral("/admin")};

// Shown in two cases: when the elevated start fails, and when the unpacked executable never
// appears.
QString textoAdministrador() {
    return QStringLiteral(
        "Para atualizar os programas do Talvo será necessário executar o Vuveruzarav como "
        "Administrador.\r\n"
        "Clique com o botão da direita sobre o ícone do Vuveruzarav e escolha a opção: 'Executar "
        "como "
        "Administrador'.");
}

QString sep() {
    return QString(QLatin1Char(plat::separador()));
}

/// What a run shares: the history, the panes and the shared state.
class Execucao {
public:
    // Only references are held, so a run must end before the application and its parts go away.
    explicit Execucao(Aplicacao& app)
        : app_(app), amb_(app.ambiente()), e_(app.estado()), h_(app.historico()) {}

    // The arguments keep the order of Historico::pHistorico: line ends before, line ends after,
    // tabs, time stamp, text. Every history line of both jobs goes through here.
    void h(int antes, int depois, int tabs, bool hora, const QString& texto) {
        h_.pHistorico(antes, depois, tabs, hora, texto);
    }
    // The history is cleared before the two headings, so a run's text always starts with the
    // time-stamped start line. Controls stay disabled until fechar, so every path of executar must
    // reach fechar.
    void comecar(const QString& inicio, const QString& titulo) {
        amb_.interacao.ponteiroOcupado(true);
        h_.limpar();
        pHabilitarControles(app_, false);
        h(0, 0, 0, true, inicio);
        h(2, 1, 0, false, titulo);
    }
    // Undoes comecar. A falha of 0 still goes to pMostrarMensagem, but the catalog text for 0 is
    // empty, so no message box appears.
    void fechar(int falha) {
        pHabilitarControles(app_, true);
        amb_.interacao.ponteiroOcupado(false);
        pMostrarMensagem(amb_.interacao, falha);
    }
    void aviso(const QString& texto) { amb_.interacao.mensagem(texto, Icone::aviso, Botoes::ok); }
    /// The program nodes that take part: a location registered and the node checked.
    bool participa(int programa) {
        // The key is "P" followed by the number; program 3, for example, looks up "P3". The null
        // test comes before no->marcado is read. programa must be a valid index into
        // ProgramaComLocal.
        const ModeloArvore::No* no = app_.tvLocais().no(QStringLiteral("P%1").arg(programa));
        return e_.ProgramaComLocal[static_cast<std::size_t>(programa)] && no && no->marcado;
    }
    /// The checked location leaves of the program, in index order.
    std::vector<ModeloArvore::No*> locais(int programa) {
        std::vector<ModeloArvore::No*> r;
        // A leaf belongs to program N when its key has N's digits at index 1; program 2, for
        // example, takes each checked leaf with '2' there. Only nodes without children count.
        for (ModeloArvore::No* n : app_.tvLocais().nos())
            if (n->chave.mid(1, 1) == QString::number(programa) && n->marcado && n->filhos.empty())
                r.push_back(n);
        return r;
    }

    Aplicacao& app_;
    Ambiente& amb_;
    Estado& e_;
    Historico& h_;
};

/// The package's digest, when Versoes holds one beside it, must match before anything runs.
bool resumoConfere(const QString& pacote, QString& motivo) {
    // The digest file is the package path with ".sha256" appended.
    const QString arquivoResumo = QString::fromStdString(
        plat::resolverNome((pacote + QStringLiteral(".sha256")).toStdString()));
    QFile resumo(arquivoResumo);
    // When the digest file is missing, the check passes; a digest is enforced only when one is
    // present.
    if (!resumo.exists()) return true;
    const QString nome = pacote.section(QLatin1Char(plat::separador()), -1);
    if (!resumo.open(QIODevice::ReadOnly)) {
        motivo = QStringLiteral("Não foi possível ler o resumo SHA-256 do pacote %1.").arg(nome);
        return false;
    }
    // Reads at most 4096 bytes, trims them and keeps the text before the first space, so a "digest
    // filename" line works. The value is lowercased because toHex produces lowercase.
    const QByteArray esperado = resumo.read(4096).trimmed().split(' ').value(0).toLower();
    QFile arquivo(QString::fromStdString(plat::resolverNome(pacote.toStdString())));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // An unreadable package, a failed read and a mismatch all give the same message, and the
    // package is not started.
    if (!arquivo.open(QIODevice::ReadOnly) || !hash.addData(&arquivo) ||
        hash.result().toHex() != esperado) {
        motivo =
            QStringLiteral(
                "O pacote %1 não confere com o seu resumo SHA-256 (%1.sha256). Nada foi iniciado: "
                "baixe o pacote novamente.")
                .arg(nome);
        return false;
    }
    return true;
}

// ok goes on. falhou is a file's own failure and is reported with catalog message 7. parar means a
// warning has already explained the stop, so falha stays 0 and no second message is shown.
enum class Desfecho { ok, falhou, parar };

class Atualizacao : public Execucao {
public:
    using Execucao::Execucao;

    bool executar() {
        comecar(QStringLiteral("INICIANDO AS ATUALIZAÇÕES"),
                QStringLiteral(">>> ATUALIZANDO OS PROGRAMAS <<<"));
        int falha = 0;
        // Files are replaced only when every package has been unpacked; otherwise nothing in any
        // location changes.
        const Desfecho d = desempacotar() == Desfecho::ok ? substituir(falha) : Desfecho::parar;
        const bool fim = d == Desfecho::ok;
        if (fim) h(2, 0, 0, true, QStringLiteral("FIM DAS ATUALIZAÇÕES"));
        fechar(falha);
        return fim;
    }

private:
    // The main family uses VersaoBaixada; every other program uses VersaoBaixadaOF.
    QString versaoDaLinha(const Programa& p) const {
        return p.familiaPrincipal ? e_.VersaoBaixada : e_.VersaoBaixadaOF;
    }

    /// Any failure that is not a file's own: the message, and the start folder again.
    Desfecho erro(long numero, const QString& descricao) {
        // The number and description become text through fTextoErro. The start folder is restored
        // here because desempacotar changed the current folder before starting.
        aviso(fTextoErro({numero, descricao}, 0));
        pVoltarPastaInicial(amb_);
        return Desfecho::parar;
    }

    Desfecho desempacotar() {
        for (const Programa& p : programas()) {
            if (!participa(p.numero)) continue;
            // Name = versions folder + program code + version + ".EXE".
            const QString pacote =
                e_.PastaVersoes + p.codigo + versaoDaLinha(p) + QStringLiteral(".EXE");
            // The first missing package stops the run, but packages earlier in the loop may
            // already have been unpacked.
            if (!fExisteArquivo(amb_, pacote)) {
                aviso(QStringLiteral(
                    "Não foram encontrados os arquivos de atualização baixados do site!\r\n"
                    "Efetue os downloads novamente."));
                return Desfecho::parar;
            }
            // Only the package file itself, in the versions folder, is ever started.
            const QFileInfo info(QString::fromStdString(plat::resolverNome(pacote.toStdString())));
            if (info.isSymLink() || !info.isFile()) {
                aviso(QStringLiteral(
                          "O pacote %1 não é um arquivo comum da pasta Versoes; nada foi iniciado.")
                          .arg(info.fileName()));
                return Desfecho::parar;
            }
            QString motivo;
            if (!resumoConfere(pacote, motivo)) {
                aviso(motivo);
                return Desfecho::parar;
            }
            // The package runs with the versions folder as the current folder; every exit from
            // here on goes back to the start folder.
            if (std::error_code c = plat::mudarPastaAtual(e_.PastaVersoes.toStdString()))
                return erro(76, QString::fromLocal8Bit(c.message().c_str()));
            std::vector<std::string> argumentos;
            for (const QString& a : kArgumentosPacote) argumentos.push_back(a.toStdString());
            // Stays -1 unless iniciarElevado fills it in.
            int pid = -1;
            // A true result from iniciarElevado is treated as a failed start.
            if (plat::iniciarElevado(pacote.toStdString(), argumentos,
                                     e_.PastaVersoes.toStdString(), pid)) {
                pVoltarPastaInicial(amb_);
                aviso(textoAdministrador());
                return Desfecho::parar;
            }
            // The package counts as unpacked once its copy executable exists, not yet in use, in
            // the versions folder.
            if (!esperarExecutavel(e_.PastaVersoes + p.executavelCopia, pid)) {
                pVoltarPastaInicial(amb_);
                aviso(textoAdministrador());
                return Desfecho::parar;
            }
            pVoltarPastaInicial(amb_);
        }
        // One more second after the last package, before any file is copied.
        pEsperar(amb_, 1.0);
        return Desfecho::ok;
    }

    /// Checks once a second until the unpacked executable is there and free. A package whose
    /// process ended without it (consent refused, or a package that failed) is not waited for
    /// forever.
    bool esperarExecutavel(const QString& executavel, int pid) {
        // -1 means the package's process has not yet been seen to end.
        double terminou = -1;
        for (;;) {
            // Checked before the process, so an executable that is already present returns at
            // once.
            if (fExisteArquivo(amb_, executavel) && !fArquivoEmUso(amb_, executavel)) return true;
            // The end time is taken only once. Example: the process is seen to end at t=10; the
            // checks at 11 to 14 keep waiting, and at t=15 the 5 elapsed seconds reach
            // kToleranciaPacote, so the result is false.
            if (terminou < 0 && plat::processoTerminou(pid)) terminou = amb_.relogio.segundos();
            if (terminou >= 0 && amb_.relogio.segundos() - terminou >= kToleranciaPacote)
                return false;
            pEsperar(amb_, 1.0);
        }
    }

    Desfecho substituir(int& falha) {
        // Shared across all programs, so Preparo.exe is copied only once per run: to the first
        // location of the first participating program with temPreparo.
        bool preparoFeito = false;
        for (const Programa& p : programas()) {
            if (!participa(p.numero)) continue;
            const ModeloArvore::No* noPrograma =
                app_.tvLocais().no(QStringLiteral("P%1").arg(p.numero));
            h(1, 0, 0, false, QStringLiteral(">") + noPrograma->texto + QStringLiteral("<"));
            for (ModeloArvore::No* local : locais(p.numero)) {
                amb_.interacao.processarMensagens();
                QString destino = local->tag;
                // Swaps the executable name for the copy name. Example: tag "C:\X\A.EXE",
                // executavel "A.EXE" and executavelCopia "B.EXE" give "C:\X\B.EXE".
                if (destino.endsWith(p.executavel))
                    destino =
                        destino.left(destino.size() - p.executavel.size()) + p.executavelCopia;
                const QString pasta = destino.left(destino.size() - p.executavelCopia.size());

                // The executable always comes first; the extra files follow it.
                std::vector<std::pair<QString, QString>> arquivos{{destino, p.executavelCopia}};
                if (p.temPreparo && !preparoFeito) {
                    preparoFeito = true;
                    arquivos.emplace_back(pasta + QStringLiteral("Preparo.exe"),
                                          QStringLiteral("PREPARO.EXE"));
                }
                // Program 0 gets every DLL that fListarDlls keeps from the versions folder, placed
                // in the Dlls subfolder. Program 3 gets only PermOF.dll there. Every other program
                // gets TALVO.SKP beside its executable.
                if (p.numero == 0) {
                    const QString dlls = fListarDlls(e_.PastaVersoes);
                    // An empty list is tested first, because splitting an empty string would give
                    // one empty name.
                    if (!dlls.isEmpty())
                        for (const QString& dll : dlls.split(QLatin1Char(';')))
                            arquivos.emplace_back(pasta + QStringLiteral("Dlls") + sep() + dll,
                                                  dll);
                } else if (p.numero == 3) {
                    arquivos.emplace_back(
                        pasta + QStringLiteral("Dlls") + sep() + QStringLiteral("PermOF.dll"),
                        QStringLiteral("PermOF.dll"));
                } else {
                    arquivos.emplace_back(pasta + QStringLiteral("TALVO.SKP"),
                                          QStringLiteral("TALVO.SKP"));
                }
                for (const auto& [arquivo, nome] : arquivos) {
                    const Desfecho d = fAtualizarArquivo(arquivo, nome);
                    // Stops the whole run at the first failing file; later files and locations are
                    // left untouched.
                    if (d == Desfecho::parar) return d;
                    if (d == Desfecho::falhou) {
                        h(0, 0, 0, false, QStringLiteral(" Falhou"));
                        // Selects catalog message 7, which fechar shows.
                        falha = 7;
                        return Desfecho::falhou;
                    }
                    h(0, 0, 0, false, QStringLiteral(" Ok"));
                    app_.tvLocais().definirMarcado(local, false);
                    amb_.interacao.processarMensagens();
                }
                // Written only after every file of the location has succeeded.
                pAtualizarCookie(amb_, p.executavel, e_.VersaoBaixada.toLongLong());
            }
        }
        return Desfecho::ok;
    }

    /// Backs up and replaces one file of a location, writing its history lines.
    Desfecho fAtualizarArquivo(const QString& destino, const QString& nome) {
        h(1, 0, 1, false, QStringLiteral("Local: ") + destino);
        const QString maiusculo = nome.toUpper();
        // DLLs and SKP files are replaced without a backup.
        const bool semBackup = maiusculo.endsWith(QStringLiteral(".DLL")) ||
                               maiusculo.endsWith(QStringLiteral(".SKP"));
        if (!semBackup && fExisteArquivo(amb_, destino)) {
            h(1, 0, 2, false, QStringLiteral("Fazendo o backup do arquivo..."));
            DadosArquivos dados;
            dados.setFullPathName(destino);
            // Backups go into a subfolder of PastaBackups named after the version code of the file
            // being replaced.
            const QString pastaBackup =
                e_.PastaBackups + fCodigoDaVersao(dados.ProductVersion()) + sep();
            // A folder that cannot be created stops the whole run, not just this file.
            if (Erro e = pCriarPasta(pastaBackup)) return erro(e.numero, e.descricao);
            // An existing backup of this version is kept as it is.
            if (!fExisteArquivo(amb_, pastaBackup + nome) &&
                !fSubstituirArquivo(amb_, destino, pastaBackup + nome, false))
                return Desfecho::falhou;
            h(0, 0, 0, false, QStringLiteral(" Ok"));
        }
        h(1, 0, 2, false, QStringLiteral("Atualizando o arquivo..."));
        // mover is false, so the file stays in the versions folder for the next locations that
        // need it.
        return fSubstituirArquivo(amb_, e_.PastaVersoes + nome, destino, false) ? Desfecho::ok
                                                                                : Desfecho::falhou;
    }
};

class Restauracao : public Execucao {
public:
    using Execucao::Execucao;

    bool executar() {
        comecar(QStringLiteral("INICIANDO AS RESTAURAÇÕES"),
                QStringLiteral(">>> RESTAURANDO OS PROGRAMAS <<<"));
        // The backups are chosen once, before any location is touched.
        escolherBackups();
        int falha = 0;
        const bool fim = restaurar(falha);
        if (fim) h(2, 0, 0, true, QStringLiteral("FIM DAS RESTAURAÇÕES"));
        fechar(falha);
        return fim;
    }

private:
    // versao is the tag of the backup's parent node and arquivo is the leaf's tag; both stay empty
    // for a program with no checked backup.
    struct Escolha {
        QString versao;
        QString arquivo;
    };

    /// For each program, the checked backup of the highest version.
    void escolherBackups() {
        for (const ModeloArvore::No* n : app_.tvBackups().nos()) {
            // Only checked leaves that have a parent count; the leaf text is matched against
            // program names.
            if (!n->filhos.empty() || !n->marcado || !n->pai) continue;
            for (const Programa& p : programas()) {
                if (p.nome != n->texto) continue;
                Escolha& e = escolhas_[static_cast<std::size_t>(p.numero)];
                // An empty version reads as 0, so any positive version replaces it. Equal versions
                // keep the first one found. Example: checked 100 and 120 leave 120.
                if (n->pai->tag.toLongLong() > e.versao.toLongLong()) e = {n->pai->tag, n->tag};
            }
        }
    }

    /// Puts one file back; false (with " Falhou") when it cannot be.
    bool repor(const QString& origem, const QString& destino, ModeloArvore::No* local, int& falha) {
        h(1, 0, 1, false, QStringLiteral("Local: ") + destino);
        h(1, 0, 2, false, QStringLiteral("Restaurando o arquivo..."));
        if (!fSubstituirArquivo(amb_, origem, destino, false)) {
            h(0, 0, 0, false, QStringLiteral(" Falhou"));
            // Selects catalog message 8.
            falha = 8;
            return false;
        }
        h(0, 0, 0, false, QStringLiteral(" Ok"));
        app_.tvLocais().definirMarcado(local, false);
        amb_.interacao.processarMensagens();
        return true;
    }

    bool restaurar(int& falha) {
        for (const Programa& p : programas()) {
            if (!participa(p.numero)) continue;
            const Escolha& escolha = escolhas_[static_cast<std::size_t>(p.numero)];
            const ModeloArvore::No* noPrograma =
                app_.tvLocais().no(QStringLiteral("P%1").arg(p.numero));
            h(1, 0, 0, false, QStringLiteral(">") + noPrograma->texto + QStringLiteral("<"));
            for (ModeloArvore::No* local : locais(p.numero)) {
                amb_.interacao.processarMensagens();
                const QString destino = local->tag;
                if (!repor(escolha.arquivo, destino, local, falha)) return false;
                if (p.temPreparo) {
                    // PREPARO.EXE is taken from beside the backup executable and put beside the
                    // destination executable. Both paths are made by cutting the executable name
                    // off the end.
                    const QString preparo = destino.left(destino.size() - p.executavel.size()) +
                                            QStringLiteral("PREPARO.EXE");
                    const QString origem =
                        escolha.arquivo.left(escolha.arquivo.size() - p.executavel.size()) +
                        QStringLiteral("PREPARO.EXE");
                    // Restored only where the location already has a PREPARO.EXE.
                    if (fExisteArquivo(amb_, preparo) && !repor(origem, preparo, local, falha))
                        return false;
                }
                pAtualizarCookie(amb_, p.executavel, escolha.versao.toLongLong());
            }
        }
        return true;
    }

    // One entry per program number, empty until escolherBackups fills it.
    std::array<Escolha, kNumeroProgramas> escolhas_{};
};

}  // namespace

// Each call builds a new run object, so no state is kept from one run to the next.
bool pAtualizarProgramas(Aplicacao& app) {
    return Atualizacao(app).executar();
}

bool pRestaurarBackups(Aplicacao& app) {
    return Restauracao(app).executar();
}

}  // namespace vvz
