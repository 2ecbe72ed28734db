#include "Execucoes.h"

#include "Aplicacao.h"
#include "ExecucaoUnica.h"
#include "Regras.h"
#include "base/Caminhos.h"
#include "base/Nos.h"
#include "base/Programas.h"
#include "base/Versoes.h"
#include "net/Assinatura.h"
#include "platform/Plataforma.h"
#include "platform/VersaoPE.h"
#include "update/Cookies.h"
#include "update/DadosArquivos.h"
#include "update/Historico.h"
#include "update/Utilitarios.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <optional>
#include <set>

namespace vvz {

namespace {

namespace plat = plataforma;

// After its process has ended, the package gets this long to let its executable appear.
constexpr double kToleranciaPacote = 5.0;
// How often the run looks at the package's process: its end is noticed at once, not a second
// later.
constexpr double kIntervaloPacote = 0.05;
// A leftover in Versoes that another program holds is retried as long as a deletion is.
constexpr double kTempoSobra = 15.0;

// The companion files that TRM, BLC and Talvo OF bring beside their executables.
const QString kArquivoSkp = QStringLiteral("TALVO.SKP");
const QString kArquivoPermOF = QStringLiteral("PermOF.dll");

const QStringList kArgumentosPacote{QStringLiteral("-U"), QStringLiteral("-Y"),
                                    QStringLiteral("/admin")};

QString textoAdministrador() {
    return QStringLiteral(
        "Para atualizar os programas do Talvo será necessário executar o Vuveruzarav como "
        "Administrador.\r\n"
        "Clique com o botão da direita sobre o ícone do Vuveruzarav e escolha a opção: 'Executar "
        "como "
        "Administrador'.");
}

/// Why a package could not be started, in the words of the warning that names it. What the
/// platform finds before a start has its own words; any other reason is the system's.
QString motivoDoInicio(const std::error_code& c, QString pastaVersoes) {
    if (c.category() == plat::categoriaImpedimento()) {
        switch (static_cast<plat::Impedimento>(c.value())) {
            case plat::Impedimento::naoArquivoComum:
                return QStringLiteral("o arquivo não é um arquivo comum");
            case plat::Impedimento::formatoDesconhecido:
                return QStringLiteral(
                    "o arquivo não é um programa que este sistema saiba executar");
            case plat::Impedimento::interpretadorAusente:
                return QStringLiteral(
                    "o interpretador indicado na primeira linha do arquivo não existe ou não pode "
                    "ser executado");
            case plat::Impedimento::semPermissao:
                return QStringLiteral(
                    "o arquivo não tem permissão de execução e ela não pôde ser dada");
            case plat::Impedimento::pastaSemExecucao:
                if (pastaVersoes.endsWith(separadorCaminho())) pastaVersoes.chop(1);
                return QStringLiteral("a pasta %1 está montada sem permissão de execução")
                    .arg(pastaVersoes);
            case plat::Impedimento::semElevacao:
                return QStringLiteral("o programa de elevação %1 não foi encontrado")
                    .arg(QString::fromLatin1(plat::kAjudanteElevacao));
            case plat::Impedimento::elevacaoRecusada:
                return QStringLiteral("os direitos de administrador foram recusados");
        }
    }
    return QString::fromLocal8Bit(c.message().c_str());
}

/// What a run shares: the history, the panes and the shared state.
class Execucao {
public:
    explicit Execucao(Aplicacao& app)
        : app_(app), amb_(app.ambiente()), e_(app.estado()), h_(app.historico()) {}

    // The shapes of the history's entries, as every run writes them.
    void anotarPrograma(const QString& nome) {
        h_.pHistorico(1, 0, 0, false, QStringLiteral(">") + nome + QStringLiteral("<"));
    }
    void anotarLocal(const QString& arquivo) {
        h_.pHistorico(1, 0, 1, false, QStringLiteral("Local: ") + arquivo);
    }
    void anotarPasso(const QString& passo) { h_.pHistorico(1, 0, 2, false, passo); }
    /// While a file that another program holds is waited for, a line below the step says which
    /// and for how long, rewritten in place; it goes when the wait ends, so that " Ok" or
    /// " Falhou" still closes the step's own line.
    void anotarEsperaEmUso(const QString& arquivo, int segundos, int tabulacoes = 3) {
        h_.pHistoricoEmCurso(
            1, tabulacoes,
            QStringLiteral(
                "Aguardando a liberação do arquivo %1, em uso por outro programa... %2 s")
                .arg(arquivo)
                .arg(segundos));
    }
    AvisoDeEspera avisoDeEspera() {
        return
            [this](const QString& arquivo, int segundos) { anotarEsperaEmUso(arquivo, segundos); };
    }
    void anotarOk() { h_.pHistorico(0, 0, 0, false, QStringLiteral(" Ok")); }
    /// " Falhou", and on a line of its own what refused the file, when something said so.
    void anotarFalha() {
        QString falhou = QStringLiteral(" Falhou");
        if (causa_)
            falhou += QStringLiteral(" (") + QString::fromLocal8Bit(causa_.message().c_str()) +
                      QStringLiteral(")");
        causa_.clear();
        h_.pHistorico(0, 0, 0, false, falhou);
        if (!motivo_.isEmpty()) anotarPasso(motivo_);
        motivo_.clear();
    }
    /// Whether the file is one the run may copy from Versoes or Backups: a regular file, never a
    /// link, or whoever can write there could have the run copy any file into the shops.
    bool origemComum(const QString& origem) {
        if (!eLink(origem)) return true;
        recusarLink(origem);
        return false;
    }
    static bool eLink(const QString& arquivo) {
        return QFileInfo(QString::fromStdString(plat::resolverNome(arquivo.toStdString())))
            .isSymLink();
    }
    void recusarLink(const QString& origem) {
        motivo_ = QStringLiteral(
                      "O arquivo %1 é um link simbólico, não um arquivo comum: não foi "
                      "copiado.")
                      .arg(origem);
    }
    /// fSubstituirArquivo, keeping the reason of a failure. The copy itself refuses a source
    /// that became a link after it was looked at: the history says so as for any other link.
    bool copiarArquivo(const QString& origem, const QString& destino) {
        limparPastaDe(destino);
        const bool copiado =
            fSubstituirArquivo(amb_, origem, destino, false, causa_, avisoDeEspera());
        h_.pDescartarEmCurso();
        if (copiado) return true;
        if (causa_ == std::errc::too_many_symbolic_link_levels && eLink(origem)) {
            causa_.clear();
            recusarLink(origem);
        }
        return false;
    }
    /// The same from a file held since it was checked.
    bool copiarRetido(const plat::ArquivoRetido& origem, const QString& destino) {
        limparPastaDe(destino);
        const bool copiado = fSubstituirArquivo(amb_, origem, destino, causa_, avisoDeEspera());
        h_.pDescartarEmCurso();
        return copiado;
    }
    /// Before the run first writes into a folder, the temporary files that copies of earlier
    /// runs left there when they were cut off go; those another live process is writing stay.
    void limparPastaDe(const QString& arquivo) {
        const QString pasta = arquivo.section(separadorCaminho(), 0, -2);
        if (!pastasLimpas_.insert(pasta).second) return;
        plat::limparTemporarios(pasta.isEmpty() ? std::string(1, plat::separador())
                                                : pasta.toStdString());
    }
    void anotarFim(const QString& fim) { h_.pHistorico(2, 0, 0, true, fim); }

    void comecar(const QString& inicio, const QString& titulo) {
        amb_.interacao.ponteiroOcupado(true);
        h_.limpar();
        pHabilitarControles(app_, false);
        h_.pHistorico(0, 0, 0, true, inicio);
        h_.pHistorico(2, 1, 0, false, titulo);
    }
    void fechar(int falha) {
        // A wait cut short by a stop stays as it was last written.
        h_.pConcluirEmCurso();
        pHabilitarControles(app_, true);
        amb_.interacao.ponteiroOcupado(false);
        pMostrarMensagem(amb_.interacao, falha);
    }
    /// A warning that stops the run: the operator reads it with the normal pointer.
    void aviso(const QString& texto) {
        amb_.interacao.ponteiroOcupado(false);
        amb_.interacao.mensagem(texto, Icone::aviso, Botoes::ok);
    }
    /// The program nodes that take part: a location registered and the node checked.
    bool participa(int programa) {
        const ModeloArvore::No* no = app_.tvLocais().no(chavePrograma(programa));
        return e_.ProgramaComLocal[static_cast<std::size_t>(programa)] && no && no->marcado;
    }
    /// The checked location leaves of the program, in index order.
    std::vector<ModeloArvore::No*> locais(int programa) {
        std::vector<ModeloArvore::No*> r;
        for (ModeloArvore::No* n : app_.tvLocais().nos())
            if (programaDaChave(n->chave) == programa && n->marcado && n->filhos.empty())
                r.push_back(n);
        return r;
    }

    Aplicacao& app_;
    Ambiente& amb_;
    Estado& e_;
    Historico& h_;
    std::set<QString> pastasLimpas_;  ///< the folders already rid of earlier runs' leftovers
    QString motivo_;                  ///< why the last file failed, for the line after " Falhou"
    /// The system's reason of the last failed copy, in brackets after " Falhou".
    std::error_code causa_;
};

/// The package's digest, when Versoes holds one beside it, must match before anything runs.
bool resumoConfere(const QString& pacote, QString& motivo) {
    const QString nome = pacote.section(QLatin1Char(plat::separador()), -1);
    switch (fConferirResumo(pacote)) {
        case Resumo::ausente:
        case Resumo::confere:
            return true;
        case Resumo::ilegivel:
            motivo =
                QStringLiteral("Não foi possível ler o resumo SHA-256 do pacote %1.").arg(nome);
            return false;
        case Resumo::naoConfere:
            break;
    }
    motivo = QStringLiteral(
                 "O pacote %1 não confere com o seu resumo SHA-256 (%1.sha256). Nada foi "
                 "iniciado: baixe o pacote novamente.")
                 .arg(nome);
    return false;
}

enum class FimDoPasso { ok, falhou, parar };

class Atualizacao : public Execucao {
public:
    using Execucao::Execucao;

    bool executar() {
        const ExecucaoUnica unica(amb_, Tarefa::atualizacao);
        if (!unica.obtida()) return false;
        comecar(QStringLiteral("INICIANDO AS ATUALIZAÇÕES"),
                QStringLiteral(">>> ATUALIZANDO OS PROGRAMAS <<<"));
        int falha = 0;
        const FimDoPasso d =
            desempacotar() == FimDoPasso::ok ? substituir(falha) : FimDoPasso::parar;
        const bool fim = d == FimDoPasso::ok;
        if (fim) anotarFim(QStringLiteral("FIM DAS ATUALIZAÇÕES"));
        fechar(falha);
        return fim;
    }

private:
    QString versaoDaLinha(const Programa& p) const {
        return p.familiaPrincipal ? e_.VersaoBaixada : e_.VersaoBaixadaOF;
    }

    /// Any failure that is not a file's own: the message, and the start folder again. The run's
    /// steps carry no statement numbers, so its messages name line 0.
    FimDoPasso erro(const Erro& e) {
        aviso(fTextoErro(e, 0));
        pVoltarPastaInicial(amb_);
        return FimDoPasso::parar;
    }

    /// The files of Versoes that the run copies into the locations: every program's executable
    /// as copied, the companion files and the suite's DLLs.
    QStringList arquivosCopiados() const {
        QStringList nomes;
        for (const Programa& p : programas()) nomes << p.executavelCopia;
        nomes << arquivoPreparo() << kArquivoSkp << kArquivoPermOF;
        const QString dlls = fListarDlls(e_.PastaVersoes);
        if (!dlls.isEmpty()) nomes << dlls.split(QLatin1Char(';'));
        return nomes;
    }

    /// Removes from Versoes, in any letter case, what earlier packages unpacked there: they are
    /// only copies, and a file left there must never pass for one this run's package wrote. (A
    /// package gives its files the archive's old times, so their times cannot tell them apart.)
    FimDoPasso limparSobras() {
        for (const QString& nome : arquivosCopiados()) {
            for (const std::string& achado :
                 plat::listar(e_.PastaVersoes.toStdString(), nome.toStdString())) {
                const QString sobra = QString::fromStdString(achado);
                if (removerSobra(e_.PastaVersoes + sobra)) continue;
                aviso(QStringLiteral(
                          "O arquivo %1, deixado na pasta Versoes por uma atualização anterior, "
                          "não pôde ser removido. Nada foi atualizado: feche o programa que o "
                          "está usando e tente novamente.")
                          .arg(sobra));
                return FimDoPasso::parar;
            }
        }
        return FimDoPasso::ok;
    }

    /// Deletes one leftover (a link as well, never what it points to), retrying while another
    /// program holds it. A folder of that name is no leftover of a package and stays.
    bool removerSobra(const QString& arquivo) {
        if (fExistePasta(arquivo)) return true;
        const double inicio = amb_.relogio.segundos();
        bool excluido = true;
        while (!plat::excluir(arquivo.toStdString())) {
            const double esperado = amb_.relogio.segundos() - inicio;
            if (esperado >= kTempoSobra) {
                excluido = false;
                break;
            }
            anotarEsperaEmUso(arquivo, static_cast<int>(esperado), 1);
            pEsperar(amb_, 0.1);
        }
        h_.pDescartarEmCurso();
        return excluido;
    }

    FimDoPasso desempacotar() {
        bool limpo = false;
        bool descompactou = false;
        for (const Programa& p : programas()) {
            if (!participa(p.numero)) continue;
            const QString pacote = e_.PastaVersoes + nomePacote(p, versaoDaLinha(p));
            if (!fExisteArquivo(amb_, pacote)) {
                aviso(QStringLiteral(
                    "Não foram encontrados os arquivos de atualização baixados do site!\r\n"
                    "Efetue os downloads novamente."));
                return FimDoPasso::parar;
            }
            // Only the package file itself, in the versions folder, is ever started.
            const QFileInfo info(QString::fromStdString(plat::resolverNome(pacote.toStdString())));
            if (info.isSymLink() || !info.isFile()) {
                aviso(QStringLiteral(
                          "O pacote %1 não é um arquivo comum da pasta Versoes; nada foi iniciado.")
                          .arg(info.fileName()));
                return FimDoPasso::parar;
            }
            QString motivo;
            if (!resumoConfere(pacote, motivo)) {
                aviso(motivo);
                return FimDoPasso::parar;
            }
            if (!limpo) {
                if (limparSobras() != FimDoPasso::ok) return FimDoPasso::parar;
                limpo = true;
            }
            if (std::error_code c = plat::mudarPastaAtual(e_.PastaVersoes.toStdString()))
                return erro(
                    {erros::kCaminhoNaoEncontrado, QString::fromLocal8Bit(c.message().c_str())});
            // Right before it runs: the bytes that will run carry the maker's signature.
            if (!assinaturaConfere(p, pacote)) {
                pVoltarPastaInicial(amb_);
                return FimDoPasso::parar;
            }
            std::vector<std::string> argumentos;
            for (const QString& a : kArgumentosPacote) argumentos.push_back(a.toStdString());
            int pid = -1;
            // A package that cannot start at all is no matter of consent: say why.
            if (std::error_code c = plat::iniciarElevado(pacote.toStdString(), argumentos,
                                                         e_.PastaVersoes.toStdString(), pid)) {
                pVoltarPastaInicial(amb_);
                if (c == plat::Impedimento::elevacaoRecusada) {
                    aviso(textoAdministrador());
                    return FimDoPasso::parar;
                }
                aviso(
                    QStringLiteral("Não foi possível iniciar o pacote %1: %2.")
                        .arg(nomePacote(p, versaoDaLinha(p)), motivoDoInicio(c, e_.PastaVersoes)));
                return FimDoPasso::parar;
            }
            const FimDoPasso d = esperarPacote(p, pid);
            h_.pHistorico(0, 0, 0, false,
                          d == FimDoPasso::ok ? QStringLiteral(" Ok") : QStringLiteral(" Falhou"));
            if (d != FimDoPasso::ok) return FimDoPasso::parar;
            descompactou = true;
        }
        // The unpacking lines end with a blank line, as the title before them does.
        if (descompactou) h_.pHistorico(0, 1, 0, false, QString());
        pEsperar(amb_, 1.0);
        return FimDoPasso::ok;
    }

    /// With the maker's key set, the package must carry its signature (`<package>.minisig`
    /// beside it) and match it; otherwise nothing is started, and the history and the warning
    /// say why. Without a key, nothing is asked.
    bool assinaturaConfere(const Programa& p, const QString& pacote) {
        const QString textoChave = amb_.config.chavePublicaSite();
        if (textoChave.isEmpty()) return true;
        const QString nome = nomePacote(p, versaoDaLinha(p));
        QString motivo;
        const std::optional<ChavePublica> chave = fLerChavePublica(textoChave.toLatin1(), &motivo);
        if (!chave) {
            motivo = QStringLiteral(
                         "a chave pública da configuração ([Site] ChavePublica) não "
                         "pôde ser lida: %1")
                         .arg(motivo);
        } else {
            QFile arquivo(QString::fromStdString(
                plat::resolverNome((pacote + kExtensaoAssinatura).toStdString())));
            if (!arquivo.exists())
                motivo = QStringLiteral("o pacote não tem assinatura (%1%2)")
                             .arg(nome, kExtensaoAssinatura);
            else if (!arquivo.open(QIODevice::ReadOnly))
                motivo = QStringLiteral("a assinatura (%1%2) não pôde ser lida")
                             .arg(nome, kExtensaoAssinatura);
            else
                motivo = fVerificarAssinatura(pacote, arquivo.read(kTamanhoMaximoAssinatura + 1),
                                              *chave);
        }
        if (motivo.isEmpty()) return true;
        const QString texto =
            QStringLiteral("O pacote %1 foi recusado: %2. Nada foi iniciado nem substituído.")
                .arg(nome, motivo);
        anotarPasso(texto);
        aviso(texto);
        return false;
    }

    /// A package that could not be unpacked whole: nothing of any program has been replaced yet,
    /// and the operator is told which package and why.
    FimDoPasso pacoteComFalha(const Programa& p, const QString& motivo) {
        amb_.interacao.ponteiroOcupado(false);
        pMostrarMensagem(amb_.interacao, kMensagemPacoteComFalha,
                         {nomePacote(p, versaoDaLinha(p)), motivo});
        return FimDoPasso::parar;
    }

    /// A package has unpacked only when its process has ended: its executable may come first
    /// and its companion files long after. It must have ended well (a package that stops for a
    /// full disk or a damaged archive leaves a broken executable behind), and its executable
    /// must then be there, free, and whole; a child of the package still writing it is given a
    /// bounded tolerance, not waited for forever.
    FimDoPasso esperarPacote(const Programa& p, int pid) {
        // The history says which package unpacks and for how long, one line rewritten in place.
        const double inicio = amb_.relogio.segundos();
        const int linhasAntes = h_.texto().endsWith(QStringLiteral("\r\n")) ? 0 : 1;
        auto anotarDescompactando = [&] {
            h_.pHistoricoEmCurso(linhasAntes, 1,
                                 QStringLiteral("Descompactando %1 ... %2 s")
                                     .arg(nomePacote(p, versaoDaLinha(p)))
                                     .arg(static_cast<int>(amb_.relogio.segundos() - inicio)));
        };
        anotarDescompactando();
        int codigo = plat::kSaidaDesconhecida;
        while (!plat::processoTerminou(pid, &codigo)) {
            pEsperar(amb_, kIntervaloPacote);
            anotarDescompactando();
        }
        pVoltarPastaInicial(amb_);
        if (plat::elevacaoRecusada(codigo)) {
            aviso(textoAdministrador());
            return FimDoPasso::parar;
        }
        if (codigo == plat::kSaidaDesconhecida)
            return pacoteComFalha(p, QStringLiteral("o pacote foi interrompido antes de terminar"));
        if (codigo != 0)
            return pacoteComFalha(
                p, QStringLiteral("o pacote terminou com o código de saída %1").arg(codigo));

        const QString executavel = e_.PastaVersoes + p.executavelCopia;
        const double terminou = amb_.relogio.segundos();
        // The package has ended: a file it left read-only is no file being written.
        while (!fExisteArquivo(amb_, executavel) ||
               plat::emUso(executavel.toStdString(), plat::SomenteLeitura::ignorar)) {
            if (amb_.relogio.segundos() - terminou >= kToleranciaPacote) {
                if (fExisteArquivo(amb_, executavel))
                    return pacoteComFalha(
                        p, QStringLiteral("o arquivo %1 que ele deixou continua em uso")
                               .arg(p.executavelCopia));
                // Without the rights a package may quit without a word; with them, it failed.
                if (!plat::temDireitosDeAdministrador()) {
                    aviso(textoAdministrador());
                    return FimDoPasso::parar;
                }
                return pacoteComFalha(p, QStringLiteral("o pacote terminou sem deixar o arquivo %1")
                                             .arg(p.executavelCopia));
            }
            pEsperar(amb_, kIntervaloPacote);
            anotarDescompactando();
        }
        return conferirExecutavel(p, executavel);
    }

    /// The unpacked executable is held open from here on, and the bytes checked are the bytes
    /// copied: a whole image of the version the package's name stands for.
    FimDoPasso conferirExecutavel(const Programa& p, const QString& executavel) {
        plat::ArquivoRetido retido;
        if (const std::error_code c = retido.abrir(executavel.toStdString()))
            return pacoteComFalha(
                p, QStringLiteral("o arquivo %1 que ele deixou não pôde ser "
                                  "aberto (%2)")
                       .arg(p.executavelCopia, QString::fromLocal8Bit(c.message().c_str())));
        const plat::ExameImagem exame = plat::examinarImagem(retido);
        if (exame.falha != plat::FalhaImagem::nenhuma)
            return pacoteComFalha(
                p, QStringLiteral("o arquivo %1 que ele deixou não é um executável inteiro (%2)")
                       .arg(p.executavelCopia,
                            QString::fromStdString(plat::textoFalhaImagem(exame.falha))));
        const QString versao = QString::fromStdString(exame.versao.productVersion);
        const QString esperada = versaoDaLinha(p);
        if (fFormaDoPacote(fCodigoDaVersao(versao), !p.familiaPrincipal) != esperada)
            return pacoteComFalha(
                p, QStringLiteral("o arquivo %1 que ele deixou é da versão %2, e o pacote, da "
                                  "versão %3")
                       .arg(p.executavelCopia,
                            versao.isEmpty() ? QStringLiteral("(sem versão)") : versao,
                            fFormatarVersao(esperada)));
        retidos_[static_cast<std::size_t>(p.numero)] = std::move(retido);
        return FimDoPasso::ok;
    }

    FimDoPasso substituir(int& falha) {
        bool preparoFeito = false;
        for (const Programa& p : programas()) {
            if (!participa(p.numero)) continue;
            anotarPrograma(app_.tvLocais().no(chavePrograma(p.numero))->texto);
            for (ModeloArvore::No* local : locais(p.numero)) {
                amb_.interacao.processarMensagens();
                QString destino = local->tag;
                if (destino.endsWith(p.executavel))
                    destino =
                        destino.left(destino.size() - p.executavel.size()) + p.executavelCopia;
                const QString pasta = destino.left(destino.size() - p.executavelCopia.size());

                std::vector<std::pair<QString, QString>> arquivos{{destino, p.executavelCopia}};
                if (p.temPreparo && !preparoFeito) {
                    preparoFeito = true;
                    arquivos.emplace_back(pasta + QStringLiteral("Preparo.exe"), arquivoPreparo());
                }
                const QString pastaDlls = juntarCaminho(pasta, QStringLiteral("Dlls"));
                if (p.numero == kProgramaMagnus) {
                    const QString dlls = fListarDlls(e_.PastaVersoes);
                    if (!dlls.isEmpty())
                        for (const QString& dll : dlls.split(QLatin1Char(';')))
                            arquivos.emplace_back(juntarCaminho(pastaDlls, dll), dll);
                } else if (p.numero == kProgramaOF) {
                    arquivos.emplace_back(juntarCaminho(pastaDlls, kArquivoPermOF), kArquivoPermOF);
                } else {
                    arquivos.emplace_back(pasta + kArquivoSkp, kArquivoSkp);
                }
                for (const auto& [arquivo, nome] : arquivos) {
                    const plat::ArquivoRetido* retido =
                        nome == p.executavelCopia ? &retidos_[static_cast<std::size_t>(p.numero)]
                                                  : nullptr;
                    const FimDoPasso d = fAtualizarArquivo(arquivo, nome, retido);
                    if (d == FimDoPasso::parar) return d;
                    if (d == FimDoPasso::falhou) {
                        anotarFalha();
                        falha = 7;
                        return FimDoPasso::falhou;
                    }
                    anotarOk();
                    app_.tvLocais().definirMarcado(local, false);
                    amb_.interacao.processarMensagens();
                }
                pAtualizarCookie(amb_, p.executavel, fFormaDoSite(versaoDaLinha(p)).toLongLong());
            }
        }
        return FimDoPasso::ok;
    }

    /// The version code a backup is filed under: "" for a file whose product version makes no
    /// code of digits (none at all, or a text that is no version).
    static QString codigoDoBackup(const QString& productVersion) {
        const QString codigo = fCodigoDaVersao(productVersion);
        return fSoNumeros(codigo) == codigo ? codigo : QString();
    }

    /// Sees that Backups holds the file's very bytes under its version before it is replaced: a
    /// folder of that version already holding them is kept as it is; otherwise the first folder
    /// of the version without a file of that name gets the copy, which must then match.
    FimDoPasso fazerBackup(const QString& destino, const QString& nome, const QString& codigo) {
        int ultimaCopia = 0;
        for (const QString& caminho : fListarPastas(e_.PastaBackups)) {
            const std::optional<PastaBackup> pasta =
                fLerPastaBackup(caminho.section(separadorCaminho(), -1));
            if (!pasta || pasta->codigo != codigo) continue;
            ultimaCopia = std::max(ultimaCopia, pasta->copia);
            const QString backup = juntarCaminho(caminho, nome);
            // A backup already in place is not copied again: its folder is cleaned here.
            limparPastaDe(backup);
            // A link is no copy: it may lead to the very file about to be replaced.
            const QFileInfo info(QString::fromStdString(plat::resolverNome(backup.toStdString())));
            if (!info.isSymLink() && fArquivosIguais(destino, backup)) return FimDoPasso::ok;
        }
        for (int copia = 1;; ++copia) {
            const QString pasta =
                e_.PastaBackups + fNomePastaBackup({codigo, copia}) + separadorCaminho();
            // Past the last copy there is no folder, so no file, and the loop ends there.
            if (copia <= ultimaCopia && fExisteArquivo(amb_, pasta + nome)) continue;
            if (Erro e = pCriarPasta(pasta)) return erro(e);
            const bool copiado =
                copiarArquivo(destino, pasta + nome) && fArquivosIguais(destino, pasta + nome);
            return copiado ? FimDoPasso::ok : FimDoPasso::falhou;
        }
    }

    /// Backs up and replaces one file of a location, writing its history lines. The program's
    /// executable comes from the file held since it was checked (`retido`); a companion file
    /// that the package did not bring counts as nothing to replace.
    FimDoPasso fAtualizarArquivo(const QString& destino, const QString& nome,
                                 const plat::ArquivoRetido* retido) {
        anotarLocal(destino);
        const QString maiusculo = nome.toUpper();
        const bool semBackup = maiusculo.endsWith(QStringLiteral(".DLL")) ||
                               maiusculo.endsWith(QStringLiteral(".SKP"));
        if (!semBackup && fExisteArquivo(amb_, destino)) {
            anotarPasso(QStringLiteral("Fazendo o backup do arquivo..."));
            DadosArquivos dados;
            dados.setFullPathName(destino);
            const FimDoPasso d = fazerBackup(destino, nome, codigoDoBackup(dados.ProductVersion()));
            if (d != FimDoPasso::ok) return d;
            anotarOk();
        }
        anotarPasso(QStringLiteral("Atualizando o arquivo..."));
        if (retido) {
            if (retido->aberto() && copiarRetido(*retido, destino)) return FimDoPasso::ok;
            if (!retido->aberto())
                motivo_ = QStringLiteral(
                              "O arquivo %1 não foi conferido na pasta Versoes: não "
                              "foi copiado.")
                              .arg(nome);
            return FimDoPasso::falhou;
        }
        if (!origemComum(e_.PastaVersoes + nome)) return FimDoPasso::falhou;
        return copiarArquivo(e_.PastaVersoes + nome, destino) ? FimDoPasso::ok : FimDoPasso::falhou;
    }

    /// Each program's unpacked executable, held from its check to the end of the run.
    std::array<plat::ArquivoRetido, kNumeroProgramas> retidos_{};
};

class Restauracao : public Execucao {
public:
    using Execucao::Execucao;

    bool executar() {
        const ExecucaoUnica unica(amb_, Tarefa::restauracao);
        if (!unica.obtida()) return false;
        comecar(QStringLiteral("INICIANDO AS RESTAURAÇÕES"),
                QStringLiteral(">>> RESTAURANDO OS PROGRAMAS <<<"));
        escolherBackups();
        // A restore in a program run where no update listed the cache lists it itself, or the
        // cookies would keep the version it replaced.
        if (!fVetorIniciado(e_.ArquivosCache)) pListarCache(amb_);
        int falha = 0;
        const bool fim = restaurar(falha);
        if (fim) anotarFim(QStringLiteral("FIM DAS RESTAURAÇÕES"));
        fechar(falha);
        return fim;
    }

private:
    struct Escolha {
        QString versao;
        QString arquivo;
    };

    /// For each program, the checked backup of the highest version.
    void escolherBackups() {
        for (const ModeloArvore::No* n : app_.tvBackups().nos()) {
            if (!n->filhos.empty() || !n->marcado || !n->pai) continue;
            for (const Programa& p : programas()) {
                if (p.nome != n->texto) continue;
                Escolha& e = escolhas_[static_cast<std::size_t>(p.numero)];
                // The first checked backup counts even without a version (its tag is empty).
                if (e.arquivo.isEmpty() || n->pai->tag.toLongLong() > e.versao.toLongLong())
                    e = {n->pai->tag, n->tag};
            }
        }
    }

    /// Puts one file back; false (with " Falhou") when it cannot be, a backup gone included.
    bool repor(const QString& origem, const QString& destino, ModeloArvore::No* local, int& falha) {
        anotarLocal(destino);
        anotarPasso(QStringLiteral("Restaurando o arquivo..."));
        if (!fExisteArquivo(amb_, origem) || !origemComum(origem) ||
            !copiarArquivo(origem, destino)) {
            anotarFalha();
            falha = 8;
            return false;
        }
        anotarOk();
        app_.tvLocais().definirMarcado(local, false);
        amb_.interacao.processarMensagens();
        return true;
    }

    /// Puts the configuration program back from the backup's folder where the location has
    /// one. A folder without it is said so in the history: the location's stays as it is.
    bool reporPreparo(const Programa& p, const QString& destino, const QString& arquivo,
                      ModeloArvore::No* local, int& falha) {
        const QString preparo =
            destino.left(destino.size() - p.executavel.size()) + arquivoPreparo();
        if (!fExisteArquivo(amb_, preparo)) return true;
        const QString origem =
            arquivo.left(arquivo.size() - p.executavel.size()) + arquivoPreparo();
        if (fExisteArquivo(amb_, origem)) return repor(origem, preparo, local, falha);
        anotarLocal(preparo);
        anotarPasso(QStringLiteral("O backup não tem o PREPARO.EXE: o do local fica como está."));
        return true;
    }

    bool restaurar(int& falha) {
        for (const Programa& p : programas()) {
            if (!participa(p.numero)) continue;
            const Escolha& escolha = escolhas_[static_cast<std::size_t>(p.numero)];
            anotarPrograma(app_.tvLocais().no(chavePrograma(p.numero))->texto);
            for (ModeloArvore::No* local : locais(p.numero)) {
                amb_.interacao.processarMensagens();
                const QString destino = local->tag;
                if (!repor(escolha.arquivo, destino, local, falha)) return false;
                if (p.temPreparo && !reporPreparo(p, destino, escolha.arquivo, local, falha))
                    return false;
                atualizarCookie(p, escolha.arquivo);
            }
        }
        return true;
    }

    /// The cookie gets the restored version in the form the update writes, read from the name
    /// of the backup's folder; a backup without a version leaves it alone.
    void atualizarCookie(const Programa& p, const QString& arquivo) {
        const std::optional<PastaBackup> pasta =
            fLerPastaBackup(arquivo.section(separadorCaminho(), -2, -2));
        if (!pasta || pasta->codigo.isEmpty()) return;
        pAtualizarCookie(amb_, p.executavel, fFormaDoSite(pasta->codigo).toLongLong());
    }

    std::array<Escolha, kNumeroProgramas> escolhas_{};
};

}  // namespace

Resumo fConferirResumo(const QString& pacote) {
    const QString arquivoResumo = QString::fromStdString(
        plat::resolverNome((pacote + QStringLiteral(".sha256")).toStdString()));
    QFile resumo(arquivoResumo);
    if (!resumo.exists()) return Resumo::ausente;
    if (!resumo.open(QIODevice::ReadOnly)) return Resumo::ilegivel;
    const QByteArray esperado = resumo.read(4096).trimmed().split(' ').value(0).toLower();
    QFile arquivo(QString::fromStdString(plat::resolverNome(pacote.toStdString())));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!arquivo.open(QIODevice::ReadOnly) || !hash.addData(&arquivo) ||
        hash.result().toHex() != esperado)
        return Resumo::naoConfere;
    return Resumo::confere;
}

bool pAtualizarProgramas(Aplicacao& app) {
    return Atualizacao(app).executar();
}

bool pRestaurarBackups(Aplicacao& app) {
    return Restauracao(app).executar();
}

}  // namespace vvz
