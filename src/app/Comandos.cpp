#include "Comandos.h"

#include "Aplicacao.h"
#include "BaseSuite.h"
#include "ExecucaoDownloads.h"
#include "FichaLocais.h"
#include "Regras.h"
#include "TemaUsuario.h"
#include "base/Ambiente.h"
#include "base/Caminhos.h"
#include "base/Nos.h"
#include "net/DownloadsWEB.h"
#include "platform/Plataforma.h"
#include "registry/BancoUpdater.h"
#include "ui/Temas.h"
#include "update/DadosArquivos.h"

#include <QDir>
#include <QFileInfo>

namespace vvz {

namespace {

QString pastaAtual() {
    return QString::fromStdString(plataforma::pastaAtual());
}

/// The start-up shared by the commands that look at the panes: folders, settings, site,
/// panes and rules, as the window runs it, without a splash.
class Sessao {
public:
    Sessao(Interacao& interacao, Relogio& relogio) : amb_(interacao, relogio), app_(amb_) {}

    /// False, after telling the operator, when a working folder cannot be created.
    bool iniciar() {
        if (Erro erro = app_.fixarPastas(pastaAtual())) {
            amb_.interacao.mensagem(fTextoErro(erro), Icone::aviso, Botoes::ok);
            return false;
        }
        app_.carregar([](const QString&) {});
        return true;
    }

    /// A run with its history written to the output as it grows, in plain line feeds.
    int executar(const Saida& saida, bool (Aplicacao::*run)()) {
        QObject::connect(&app_.historico(), &Historico::acrescentado, [&saida](const QString& e) {
            QString texto = e;
            texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            saida(texto);
        });
        const bool fim = (app_.*run)();
        saida(QStringLiteral("\n"));
        return fim ? 0 : 1;
    }

    int recusar(const QString& texto) {
        amb_.interacao.mensagem(texto, Icone::erro, Botoes::ok);
        return 1;
    }

    Ambiente amb_;
    Aplicacao app_;
};

/// The line of one location, as --locais prints it.
QString linhaDoLocal(qint64 codigo, int programa, const QString& local) {
    return QStringLiteral("local\t%1\t%2\t%3\n").arg(codigo).arg(programa).arg(local);
}

/// The list position of a program given by its number or by its name in the form's list (case
/// ignored); -1, which the form refuses, for anything else.
int posicaoDoPrograma(const QString& programa) {
    bool numero = false;
    const int n = programa.trimmed().toInt(&numero);
    const QStringList itens = FichaLocais::itensPrograma();
    if (numero) return n >= 0 && n < itens.size() ? n : -1;
    for (int i = 0; i < itens.size(); ++i)
        if (itens[i].compare(programa.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

/// The environment of the location commands: the operator, the clock and the settings of the
/// start directory.
struct AmbienteDeLocais {
    AmbienteDeLocais(Interacao& interacao, Relogio& relogio) : amb(interacao, relogio) {
        definirPastas(amb.estado, pastaAtual());
        amb.config = Configuracao::carregar(pastaAtual());
    }
    Ambiente amb;
};

}  // namespace

int comandoLocais(Interacao& interacao, Relogio& relogio, const Saida& saida) {
    AmbienteDeLocais a(interacao, relogio);
    Erro erro;
    auto banco = abrirBancoUpdater(a.amb.config, erro);
    std::unique_ptr<motor::Registros> rs;
    if (banco) rs = banco->abrirConsulta(consultaLocaisOrdenada(), {}, erro);
    if (!rs) {
        interacao.mensagem(fTextoErro(erro), Icone::aviso, Botoes::ok);
        return 1;
    }
    for (; !rs->Eof(); rs->MoveNext())
        saida(linhaDoLocal(rs->campo(QStringLiteral("LOC_COD")).toLongLong(),
                           rs->campo(QStringLiteral("LOC_PROGRAMA")).toInt(),
                           rs->campo(QStringLiteral("LOC_LOCAL")).toString()));
    return 0;
}

int comandoRegistrarLocal(Interacao& interacao, Relogio& relogio, const QString& programa,
                          const QString& pasta, const Saida& saida) {
    AmbienteDeLocais a(interacao, relogio);
    FichaLocais ficha(a.amb);
    if (!ficha.pSetarBanco()) return 1;
    // As the operator would: New, choose the program, type the folder, Save.
    ficha.executarComando(kComandoNovo);
    ficha.definirPrograma(posicaoDoPrograma(programa));
    // A folder given relative to the start directory is registered by its full path, which
    // stays right whatever the current directory is when the location is used.
    const bool relativa = !pasta.trimmed().isEmpty() && QDir::isRelativePath(pasta);
    ficha.definirLocal(relativa ? QDir::toNativeSeparators(QDir::current().absoluteFilePath(pasta))
                                : pasta);
    if (!ficha.pGravarRegistro() || !ficha.ultimoGravado()) return 1;
    const RegistroLocal r = *ficha.ultimoGravado();
    saida(linhaDoLocal(r.codigo, r.programa, r.local));
    return 0;
}

int comandoRemoverLocal(Interacao& interacao, Relogio& relogio, const QString& codigo,
                        const Saida& saida) {
    Q_UNUSED(saida);
    AmbienteDeLocais a(interacao, relogio);
    FichaLocais ficha(a.amb);
    if (!ficha.pSetarBanco()) return 1;
    bool numero = false;
    const qint64 n = codigo.trimmed().toLongLong(&numero);
    if (!numero || !ficha.fIrParaCodigo(n)) {
        interacao.mensagem(QStringLiteral("Não há local cadastrado com o código %1.").arg(codigo),
                           Icone::erro, Botoes::ok);
        return 1;
    }
    return ficha.pDeletarRegistro() ? 0 : 1;
}

int comandoListar(Interacao& interacao, Relogio& relogio, const Saida& saida) {
    Sessao s(interacao, relogio);
    if (!s.iniciar()) return 1;
    for (const QString& linha : s.app_.listagem()) saida(linha + QLatin1Char('\n'));
    return 0;
}

int comandoAtualizar(Interacao& interacao, Relogio& relogio, const Saida& saida) {
    Sessao s(interacao, relogio);
    if (!s.iniciar()) return 1;
    QString motivo;
    if (!fPodeAtualizar(s.app_, &motivo)) return s.recusar(fTextoRecusaAtualizar(motivo));
    return s.executar(saida, &Aplicacao::atualizar);
}

int comandoTema(Interacao& interacao, Relogio& relogio, const Saida& saida) {
    // Only the start directory matters to the choice: no folder is created, nothing is read.
    Ambiente amb(interacao, relogio);
    definirPastas(amb.estado, pastaAtual());
    std::int32_t& tema = ui::globaisTema().TemaAtual;
    ui::fEscolherTema(amb, tema);
    saida(QStringLiteral("tema\t%1\t%2\n").arg(tema).arg(ui::fNomeTema(tema)));
    return 0;
}

int comandoTemas(Interacao& interacao, Relogio& relogio, const Saida& saida) {
    Ambiente amb(interacao, relogio);
    definirPastas(amb.estado, pastaAtual());
    for (std::int32_t tema : ui::fTemasDoMenu(amb))
        saida(QStringLiteral("tema\t%1\t%2\n").arg(tema).arg(ui::fNomeTema(tema)));
    return 0;
}

int comandoTemaUsuario(Interacao& interacao, Relogio& relogio, const QString& arquivo,
                       const Saida& saida) {
    Ambiente amb(interacao, relogio);
    definirPastas(amb.estado, pastaAtual());
    amb.config = Configuracao::carregar(amb.estado.PastaInicial);
    BaseSuiteDefinida base;
    if (Erro erro = base.definir(amb, arquivo, false)) {
        interacao.mensagem(
            fTextoErro(erro, std::nullopt,
                       QStringLiteral("Não foi possível abrir a base de dados %1.").arg(arquivo)),
            Icone::erro, Botoes::ok);
        return 1;
    }
    ui::pCarregarTemaUsuario(amb, [&amb](std::int32_t& tema) { ui::fEscolherTema(amb, tema); });
    const std::int32_t tema = ui::globaisTema().TemaAtual;
    saida(QStringLiteral("tema\t%1\t%2\n").arg(tema).arg(ui::fNomeTema(tema)));
    return 0;
}

ModeloArvore::No* fPastaDeBackup(const ModeloArvore& backups, const QString& versao) {
    const QChar sep = separadorCaminho();
    ModeloArvore::No* pasta = nullptr;
    for (ModeloArvore::No* n : backups.nos()) {
        const bool daVersao =
            !n->filhos.empty() && n->filhos.front()->tag.section(sep, -2, -2) == versao;
        if (eChaveDeGrupo(n->chave) && daVersao) pasta = n;
    }
    return pasta;
}

int comandoRestaurar(Interacao& interacao, Relogio& relogio, const QString& versao,
                     const Saida& saida) {
    Sessao s(interacao, relogio);
    if (!s.iniciar()) return 1;
    // The backups of that version folder, checked as the operator would.
    ModeloArvore& backups = s.app_.tvBackups();
    ModeloArvore::No* pasta = fPastaDeBackup(backups, versao);
    if (!pasta) {
        interacao.mensagem(
            QStringLiteral("Não há backups da versão %1 de programas em uso.").arg(versao),
            Icone::erro, Botoes::ok);
        return 1;
    }
    backups.setData(backups.indice(pasta), Qt::Checked, Qt::CheckStateRole);
    QString motivo;
    if (!fPodeRestaurar(s.app_, &motivo)) return s.recusar(fTextoRecusaRestaurar(motivo));
    return s.executar(saida, &Aplicacao::restaurar);
}

namespace {

// The width of the bar a terminal shows while a package comes.
constexpr int kLarguraBarra = 30;

/// The lines of --baixar: a live bar on a terminal, the whole line at the end of each package.
class LinhasDownload {
public:
    LinhasDownload(const DownloadsWEB& controle, bool terminal, const Saida& saida)
        : controle_(controle), terminal_(terminal), saida_(saida) {}

    void iniciado(const QString& pacote) {
        pacote_ = pacote;
        desenhado_.clear();
    }
    void progresso() {
        if (!terminal_) return;
        const int cheios =
            qBound(0, static_cast<int>(controle_.Fracao() * kLarguraBarra + 0.5f), kLarguraBarra);
        const QString linha = pacote_ + QStringLiteral(" [") + QString(cheios, QLatin1Char('#')) +
                              QString(kLarguraBarra - cheios, QLatin1Char('-')) +
                              QStringLiteral("] ") + controle_.textoProgresso();
        // Redrawn only when it changes: the terminal must not slow the transfer.
        if (linha == desenhado_) return;
        saida_(QLatin1Char('\r') + linha + apagar(linha));
        desenhado_ = linha;
    }
    void terminado(const QString& pacote, bool ok, const QString& motivo) {
        const QString linha = pacote + QLatin1Char('\t') +
                              (ok ? QStringLiteral("ok\t") + controle_.textoProgresso()
                                  : QStringLiteral("falhou\t") + motivo);
        saida_((terminal_ && !desenhado_.isEmpty() ? QStringLiteral("\r") : QString()) + linha +
               (terminal_ ? apagar(linha) : QString()) + QLatin1Char('\n'));
        desenhado_.clear();
    }

private:
    /// Blanks over what a longer line drawn before left.
    QString apagar(const QString& linha) const {
        return QString(std::max<qsizetype>(0, desenhado_.size() - linha.size()), QLatin1Char(' '));
    }

    const DownloadsWEB& controle_;
    bool terminal_;
    const Saida& saida_;
    QString pacote_;
    QString desenhado_;
};

}  // namespace

int comandoBaixar(Interacao& interacao, Relogio& relogio,
                  const std::optional<std::array<bool, kNumeroProgramas>>& nomeados, bool terminal,
                  const Saida& saida) {
    Sessao s(interacao, relogio);
    if (!s.iniciar()) return 1;
    const Estado& e = s.amb_.estado;
    if (nomeados)
        for (const Programa& p : programas())
            if ((*nomeados)[static_cast<std::size_t>(p.numero)] &&
                !e.ProgramaComLocal[static_cast<std::size_t>(p.numero)])
                return s.recusar(QStringLiteral("O download não pode ser feito: %1 não tem local "
                                                "registrado.")
                                     .arg(p.codigo));

    // Said once, so that nobody takes an unchecked download for a checked one.
    if (s.amb_.config.chavePublicaSite().isEmpty())
        interacao.mensagem(QStringLiteral("As assinaturas dos pacotes não são conferidas: nenhuma "
                                          "chave pública foi configurada ([Site] ChavePublica)."),
                           Icone::aviso, Botoes::ok);
    DownloadsWEB controle(interacao);
    // As the window shows it: "Magnus, 46% de 2.9M".
    controle.setMostrarTamanhoProgresso(true);
    ExecucaoDownloads downloads(s.amb_, controle);
    // The database could not be read (the operator was told why): nothing can be recorded.
    if (!downloads.carregar()) return 1;
    if (nomeados)
        for (const Programa& p : programas())
            downloads.marcar(p.numero, (*nomeados)[static_cast<std::size_t>(p.numero)]);
    downloads.pHabilitarDownload();
    if (!downloads.botDownload()) {
        interacao.mensagem(QStringLiteral("Nenhum programa está marcado para download."),
                           Icone::aviso, Botoes::ok);
        return 1;
    }
    LinhasDownload linhas(controle, terminal, saida);
    QObject::connect(&downloads, &ExecucaoDownloads::pacoteIniciado,
                     [&linhas](const QString& pacote) { linhas.iniciado(pacote); });
    QObject::connect(&controle, &DownloadsWEB::WEBProgresso, [&linhas] { linhas.progresso(); });
    QObject::connect(&downloads, &ExecucaoDownloads::pacoteTerminado,
                     [&linhas](const QString& pacote, bool ok, const QString& motivo) {
                         linhas.terminado(pacote, ok, motivo);
                     });
    return downloads.baixar() == ExecucaoDownloads::Desfecho::sucesso ? 0 : 1;
}

int comandoCriarBase(Interacao& interacao, const Saida& saida) {
    const Configuracao config = Configuracao::carregar(pastaAtual());
    const QString arquivo = nomeArquivoBanco();
    if (QFileInfo::exists(
            QString::fromStdString(plataforma::resolverNome(arquivo.toStdString())))) {
        interacao.mensagem(
            QStringLiteral("O arquivo %1 já existe nesta pasta; nada foi alterado.").arg(arquivo),
            Icone::aviso, Botoes::ok);
        return 1;
    }
    if (const Erro erro = criarBancoUpdater(arquivo, config.senhaBanco())) {
        interacao.mensagem(fTextoErro(erro), Icone::aviso, Botoes::ok);
        return 1;
    }
    saida(QStringLiteral("Criado %1 com as tabelas TABELA_LOCAIS e TABELA_DOWNLOADS.\n")
              .arg(QFileInfo(arquivo).absoluteFilePath()));
    return 0;
}

int comandoVersaoArquivo(Interacao& interacao, const QString& arquivo, const Saida& saida) {
    if (!plataforma::abreParaLeitura(arquivo.toStdString())) {
        interacao.mensagem(QStringLiteral("Não foi possível ler o arquivo %1.").arg(arquivo),
                           Icone::erro, Botoes::ok);
        return 1;
    }
    DadosArquivos dados;
    dados.setFullPathName(arquivo);
    const std::pair<const char*, QString> linhas[] = {
        {"Available", dados.Available() ? QStringLiteral("1") : QStringLiteral("0")},
        {"CompanyName", dados.CompanyName()},
        {"FileDescription", dados.FileDescription()},
        {"ProductName", dados.ProductName()},
        {"ProductVersion", dados.ProductVersion()},
        {"FileVersion", dados.FileVersion()},
    };
    for (const auto& [nome, valor] : linhas)
        saida(QString::fromLatin1(nome) + QLatin1Char('\t') + valor + QLatin1Char('\n'));
    return 0;
}

}  // namespace vvz
