/*
 * Implements the headless commands and the table that names them. Each kComandos entry binds an
 * option name, its value rules and its usage text to a function that takes the Sessao. The Sessao
 * fixes the folders and loads the settings when built, creates the Aplicacao only on first use,
 * and through iniciar runs the same start-up as the window. Commands that need the panes call
 * iniciar first; the location, theme, base and file-version commands work without it. Results go
 * to saida as tab-separated lines, and most failures are told through the Interacao and give exit
 * code 1.
 */
#include "Comandos.h"

#include "Aplicacao.h"
#include "BaseSuite.h"
#include "ExecucaoDownloads.h"
#include "RegistroLocais.h"
#include "Regras.h"
#include "TemaUsuario.h"
#include "base/Ambiente.h"
#include "base/Caminhos.h"
#include "base/Nos.h"
#include "base/Versoes.h"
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

/// The line of one location, as --locais prints it.
QString linhaDoLocal(qint64 codigo, int programa, const QString& local) {
    // Example: code 7, program 2 and folder "C:\Mag" give "local\t7\t2\tC:\Mag\n".
    return QStringLiteral("local\t%1\t%2\t%3\n").arg(codigo).arg(programa).arg(local);
}

/// The list position of a program given by its number or by its name in the form's list (case
/// ignored); -1, which the form refuses, for anything else.
int posicaoDoPrograma(const QString& programa) {
    bool numero = false;
    const int n = programa.trimmed().toInt(&numero);
    const QStringList itens = RegistroLocais::itensPrograma();
    // Numeric text is only range-checked, never matched by name. Other text is trimmed and
    // compared with each item ignoring case, so " magnus " finds the item "Magnus".
    if (numero) return n >= 0 && n < itens.size() ? n : -1;
    for (int i = 0; i < itens.size(); ++i)
        if (itens[i].compare(programa.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

}  // namespace

Sessao::Sessao(Interacao& interacao, Relogio& relogio, Saida saida_, bool terminal_,
               Janelas* janelas_)
    : amb(interacao, relogio), saida(std::move(saida_)), terminal(terminal_), janelas(janelas_) {
    // The folders and settings are set here without creating any folder, so commands that never
    // call iniciar still have PastaInicial and the settings.
    definirPastas(amb.estado, pastaAtual());
    amb.config = Configuracao::carregar(amb.estado.PastaInicial);
}

Aplicacao& Sessao::aplicacao() {
    // The Aplicacao and its panes are built on first use only, so commands that never ask for it
    // never build them.
    if (!app_) app_.emplace(amb);
    return *app_;
}

bool Sessao::iniciar() {
    // fixarPastas derives the same folders again, reloads the settings and creates the missing
    // folders. A failure is shown as a warning and stops start-up.
    if (Erro erro = aplicacao().fixarPastas(pastaAtual())) {
        amb.interacao.mensagem(fTextoErro(erro), Icone::aviso, Botoes::ok);
        return false;
    }
    // The loading texts are dropped, since no splash shows them.
    aplicacao().carregar([](const QString&) {});
    return true;
}

int Sessao::executar(bool (Aplicacao::*run)()) {
    // Connected before the run, so each history entry reaches saida as it is appended, with CRLF
    // turned into LF.
    QObject::connect(&aplicacao().historico(), &Historico::acrescentado, [this](const QString& e) {
        QString texto = e;
        texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        saida(texto);
    });
    const bool fim = (aplicacao().*run)();
    saida(QStringLiteral("\n"));
    // Exit code 0 when the run returns true; 1 when it is refused or fails.
    return fim ? 0 : 1;
}

int Sessao::recusar(const QString& texto) {
    amb.interacao.mensagem(texto, Icone::erro, Botoes::ok);
    return 1;
}

int comandoLocais(Sessao& s) {
    Interacao& interacao = s.amb.interacao;
    Erro erro;
    auto banco = abrirBancoUpdater(s.amb.config, erro);
    std::unique_ptr<motor::Registros> rs;
    // When the database does not open, rs stays null too, so one message covers both failures with
    // whichever error erro holds.
    if (banco) rs = banco->abrirConsulta(consultaLocaisOrdenada(), {}, erro);
    if (!rs) {
        interacao.mensagem(fTextoErro(erro), Icone::aviso, Botoes::ok);
        return 1;
    }
    // Rows print in the order consultaLocaisOrdenada gives, one line each, in the format of
    // linhaDoLocal.
    for (; !rs->Eof(); rs->MoveNext())
        s.saida(linhaDoLocal(rs->campo(QStringLiteral("LOC_COD")).toLongLong(),
                             rs->campo(QStringLiteral("LOC_PROGRAMA")).toInt(),
                             rs->campo(QStringLiteral("LOC_LOCAL")).toString()));
    return 0;
}

int comandoRegistrarLocal(Sessao& s, const QString& programa, const QString& pasta) {
    RegistroLocais ficha(s.amb);
    // A failure returns 1 without a message from this function.
    if (!ficha.pSetarBanco()) return 1;
    // As the operator would: New, choose the program, type the folder, Save.
    ficha.executarComando(kComandoNovo);
    // An unknown program gives -1, which the form refuses when it saves.
    ficha.definirPrograma(posicaoDoPrograma(programa));
    // A folder given relative to the start directory is registered by its full path, which
    // stays right whatever the current directory is when the location is used.
    const bool relativa = !pasta.trimmed().isEmpty() && QDir::isRelativePath(pasta);
    ficha.definirLocal(relativa ? QDir::toNativeSeparators(QDir::current().absoluteFilePath(pasta))
                                : pasta);
    // Both conditions are needed: the save must succeed and a saved record must be available to
    // print.
    if (!ficha.pGravarRegistro() || !ficha.ultimoGravado()) return 1;
    const RegistroLocal r = *ficha.ultimoGravado();
    s.saida(linhaDoLocal(r.codigo, r.programa, r.local));
    return 0;
}

int comandoRemoverLocal(Sessao& s, const QString& codigo) {
    RegistroLocais ficha(s.amb);
    if (!ficha.pSetarBanco()) return 1;
    bool numero = false;
    const qint64 n = codigo.trimmed().toLongLong(&numero);
    // Text that is not a number and a code with no record both get the same message.
    if (!numero || !ficha.fIrParaCodigo(n)) {
        s.amb.interacao.mensagem(
            QStringLiteral("Não há local cadastrado com o código %1.").arg(codigo), Icone::erro,
            Botoes::ok);
        return 1;
    }
    // The deletion returns 1 when pDeletarRegistro reports failure.
    return ficha.pDeletarRegistro() ? 0 : 1;
}

int comandoListar(Sessao& s) {
    if (!s.iniciar()) return 1;
    for (const QString& linha : s.aplicacao().listagem()) s.saida(linha + QLatin1Char('\n'));
    return 0;
}

int comandoAtualizar(Sessao& s) {
    if (!s.iniciar()) return 1;
    QString motivo;
    // The rule is checked here to get the reason for the message. atualizar checks it again but
    // would only return false.
    if (!fPodeAtualizar(s.aplicacao(), &motivo)) return s.recusar(fTextoRecusaAtualizar(motivo));
    return s.executar(&Aplicacao::atualizar);
}

int comandoTema(Sessao& s) {
    // Only the start directory matters to the choice: no folder is created, nothing is read.
    std::int32_t& tema = ui::globaisTema().TemaAtual;
    ui::fEscolherTema(s.amb, tema);
    s.saida(QStringLiteral("tema\t%1\t%2\n").arg(tema).arg(ui::fNomeTema(tema)));
    return 0;
}

int comandoTemas(Sessao& s) {
    for (std::int32_t tema : ui::fTemasDoMenu(s.amb))
        s.saida(QStringLiteral("tema\t%1\t%2\n").arg(tema).arg(ui::fNomeTema(tema)));
    return 0;
}

int comandoTemaUsuario(Sessao& s, const QString& arquivo) {
    Ambiente& amb = s.amb;
    BaseSuiteDefinida base;
    // vCriar is false, so a missing file fails here instead of being created.
    if (Erro erro = base.definir(amb, arquivo, false)) {
        amb.interacao.mensagem(
            fTextoErro(erro, std::nullopt,
                       QStringLiteral("Não foi possível abrir a base de dados %1.").arg(arquivo)),
            Icone::erro, Botoes::ok);
        return 1;
    }
    // The load gets the same choice as --tema to fall back on. The result is read from the global
    // afterwards, and base releases the shared layer on return.
    ui::pCarregarTemaUsuario(amb, [&amb](std::int32_t& tema) { ui::fEscolherTema(amb, tema); });
    const std::int32_t tema = ui::globaisTema().TemaAtual;
    s.saida(QStringLiteral("tema\t%1\t%2\n").arg(tema).arg(ui::fNomeTema(tema)));
    return 0;
}

// A group node matches when its first child's tag has the version as its next-to-last path
// segment: "C:\App\Backups\1101123\Magnus.exe" gives "1101123". The loop does not stop, so the
// last matching group wins; nullptr when none matches.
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

int comandoRestaurar(Sessao& s, const QString& versao) {
    if (!s.iniciar()) return 1;
    // The backups of that version folder, checked as the operator would.
    ModeloArvore& backups = s.aplicacao().tvBackups();
    ModeloArvore::No* pasta = fPastaDeBackup(backups, versao);
    if (!pasta) {
        s.amb.interacao.mensagem(
            QStringLiteral("Não há backups da versão %1 de programas em uso.").arg(versao),
            Icone::erro, Botoes::ok);
        return 1;
    }
    // The group is checked through the model's check-state role, as a click would check it.
    backups.setData(backups.indice(pasta), Qt::Checked, Qt::CheckStateRole);
    QString motivo;
    // The rule is checked after the check, with the reason kept for the refusal message.
    if (!fPodeRestaurar(s.aplicacao(), &motivo)) return s.recusar(fTextoRecusaRestaurar(motivo));
    return s.executar(&Aplicacao::restaurar);
}

namespace {

// The width of the bar a terminal shows while a package comes.
constexpr int kLarguraBarra = 30;

/// The lines of --baixar: a live bar on a terminal, the whole line at the end of each package.
class LinhasDownload {
public:
    // Keeps references to controle and saida, so it must not outlive either.
    LinhasDownload(const DownloadsWEB& controle, bool terminal, const Saida& saida)
        : controle_(controle), terminal_(terminal), saida_(saida) {}

    void iniciado(const QString& pacote) {
        // A new package starts with no bar drawn yet.
        pacote_ = pacote;
        desenhado_.clear();
    }
    void progresso() {
        if (!terminal_) return;
        // Example: Fracao 0.46 gives 0.46 × 30 + 0.5 = 14.3, so 14 '#' and 16 '-'. qBound keeps
        // any fraction outside 0 to 1 within the bar.
        const int cheios =
            qBound(0, static_cast<int>(controle_.Fracao() * kLarguraBarra + 0.5f), kLarguraBarra);
        const QString linha = pacote_ + QStringLiteral(" [") + QString(cheios, QLatin1Char('#')) +
                              QString(kLarguraBarra - cheios, QLatin1Char('-')) +
                              QStringLiteral("] ") + controle_.textoProgresso();
        // Redrawn only when it changes: the terminal must not slow the transfer.
        if (linha == desenhado_) return;
        // '\r' returns to the start of the line, so each bar overwrites the one before.
        saida_(QLatin1Char('\r') + linha + apagar(linha));
        desenhado_ = linha;
    }
    void terminado(const QString& pacote, bool ok, const QString& motivo) {
        const QString linha = pacote + QLatin1Char('\t') +
                              (ok ? QStringLiteral("ok\t") + controle_.textoProgresso()
                                  : QStringLiteral("falhou\t") + motivo);
        // On a terminal with a bar drawn, the final line overwrites it. Off a terminal no '\r' or
        // blanks are written, only whole lines.
        saida_((terminal_ && !desenhado_.isEmpty() ? QStringLiteral("\r") : QString()) + linha +
               (terminal_ ? apagar(linha) : QString()) + QLatin1Char('\n'));
        // Cleared so that the next package's final line does not start with '\r' when no bar was
        // drawn for it.
        desenhado_.clear();
    }

private:
    /// Blanks over what a longer line drawn before left.
    QString apagar(const QString& linha) const {
        // Example: a 50-character bar followed by a 42-character line gives 8 blanks.
        return QString(std::max<qsizetype>(0, desenhado_.size() - linha.size()), QLatin1Char(' '));
    }

    const DownloadsWEB& controle_;
    bool terminal_;
    const Saida& saida_;
    QString pacote_;
    QString desenhado_;
};

}  // namespace

int comandoBaixar(Sessao& s, const std::optional<std::array<bool, kNumeroProgramas>>& nomeados) {
    Interacao& interacao = s.amb.interacao;
    if (!s.iniciar()) return 1;
    const Estado& e = s.amb.estado;
    // Every named program is checked before any download object is built; the first one without a
    // location refuses the whole command.
    if (nomeados)
        for (const Programa& p : programas())
            if ((*nomeados)[static_cast<std::size_t>(p.numero)] &&
                !e.ProgramaComLocal[static_cast<std::size_t>(p.numero)])
                return s.recusar(QStringLiteral("O download não pode ser feito: %1 não tem local "
                                                "registrado.")
                                     .arg(p.codigo));

    // Said once, so that nobody takes an unchecked download for a checked one.
    if (s.amb.config.chavePublicaSite().isEmpty())
        interacao.mensagem(QStringLiteral("As assinaturas dos pacotes não são conferidas: nenhuma "
                                          "chave pública foi configurada ([Site] ChavePublica)."),
                           Icone::aviso, Botoes::ok);
    DownloadsWEB controle(interacao);
    // As the window shows it: "Magnus, 46% de 2.9M".
    controle.setMostrarTamanhoProgresso(true);
    ExecucaoDownloads downloads(s.amb, controle);
    // The database could not be read (the operator was told why): nothing can be recorded.
    if (!downloads.carregar()) return 1;
    // Each program is marked exactly as the list names it, so a program left out of the list is
    // unmarked.
    if (nomeados)
        for (const Programa& p : programas())
            downloads.marcar(p.numero, (*nomeados)[static_cast<std::size_t>(p.numero)]);
    // botDownload is worked out from the marks now set, and tested right after.
    downloads.pHabilitarDownload();
    if (!downloads.botDownload()) {
        interacao.mensagem(QStringLiteral("Nenhum programa está marcado para download."),
                           Icone::aviso, Botoes::ok);
        return 1;
    }
    // linhas lives on the stack until baixar returns, and the three connections call it during the
    // run.
    LinhasDownload linhas(controle, s.terminal, s.saida);
    QObject::connect(&downloads, &ExecucaoDownloads::pacoteIniciado,
                     [&linhas](const QString& pacote) { linhas.iniciado(pacote); });
    QObject::connect(&controle, &DownloadsWEB::WEBProgresso, [&linhas] { linhas.progresso(); });
    QObject::connect(&downloads, &ExecucaoDownloads::pacoteTerminado,
                     [&linhas](const QString& pacote, bool ok, const QString& motivo) {
                         linhas.terminado(pacote, ok, motivo);
                     });
    // Only FimDosDownloads::sucesso gives 0; any other end gives 1.
    return downloads.baixar() == ExecucaoDownloads::FimDosDownloads::sucesso ? 0 : 1;
}

int comandoCriarBase(Sessao& s) {
    Interacao& interacao = s.amb.interacao;
    const Configuracao& config = s.amb.config;
    const QString arquivo = nomeArquivoBanco();
    // Checked by the resolved name, so an existing file is never passed to creation.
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
    // The path printed is the absolute path of the plain file name.
    s.saida(QStringLiteral("Criado %1 com as tabelas TABELA_LOCAIS e TABELA_DOWNLOADS.\n")
                .arg(QFileInfo(arquivo).absoluteFilePath()));
    return 0;
}

int comandoVersaoArquivo(Sessao& s, const QString& arquivo) {
    // Checked first, so an unreadable file gets a message instead of six empty lines.
    if (!plataforma::abreParaLeitura(arquivo.toStdString())) {
        s.amb.interacao.mensagem(QStringLiteral("Não foi possível ler o arquivo %1.").arg(arquivo),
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
    // Six lines, each "name<TAB>value", with Available printed as 1 or 0.
    for (const auto& [nome, valor] : linhas)
        s.saida(QString::fromLatin1(nome) + QLatin1Char('\t') + valor + QLatin1Char('\n'));
    return 0;
}

namespace {

using L = const LinhaDeComando&;

int ajuda(Sessao& s, L) {
    s.saida(textoDeUso(comandos()));
    return 0;
}

int versao(Sessao& s, L) {
    s.saida(QStringLiteral("vuveruzarav %1\n").arg(fVersaoPacote()));
    return 0;
}

int mostruario(Sessao& s, L linha) {
    // Passes the value of the --base option, or "" when it is absent.
    return s.janelas->mostruario(s, linha.opcao.value_or(QString()));
}

// The order is the usage's.
const Comando kComandos[] = {
    {.nome = "--listar",
     .uso = "executa a inicialização e lista os painéis e o estado",
     .executar = [](Sessao& s, L) { return comandoListar(s); }},
    {.nome = "--atualizar",
     .uso = "atualiza todos os locais (se as regras permitirem), mostrando o histórico",
     .executar = [](Sessao& s, L) { return comandoAtualizar(s); }},
    {.nome = "--baixar",
     .valores = Valores::opcional,
     .argumentos = "[PROGRAMAS]",
     .uso = "baixa do site os pacotes da versão atual dos programas marcados na janela\n"
            "de downloads, ou dos programas dados (ex.: MAG,OF), que ficam marcados",
     .programas = true,
     .executar = [](Sessao& s, L l) { return comandoBaixar(s, l.programas); }},
    {.nome = "--restaurar",
     .valores = Valores::um,
     .argumentos = "PASTA",
     .uso = "restaura em todos os locais os backups dessa pasta de Backups\n"
            "(ex.: 1101123, 1101123-2, SemVersao)",
     .executar = [](Sessao& s, L l) { return comandoRestaurar(s, l.valor); }},
    {.nome = "--criar-base",
     .uso = "cria um Vuveruzarav.mdb vazio na pasta atual (nunca sobre um existente)",
     .executar = [](Sessao& s, L) { return comandoCriarBase(s); }},
    {.nome = "--versao-arquivo",
     .valores = Valores::um,
     .argumentos = "ARQUIVO",
     .uso = "mostra o recurso de versão de um executável",
     .executar = [](Sessao& s, L l) { return comandoVersaoArquivo(s, l.valor); }},
    {.nome = "--tema",
     .uso = "mostra o tema que a janela principal usaria (número e nome)",
     .executar = [](Sessao& s, L) { return comandoTema(s); }},
    {.nome = "--temas",
     .uso = "lista os temas do menu de temas (conforme os arquivos da pasta Dlls)",
     .executar = [](Sessao& s, L) { return comandoTemas(s); }},
    {.nome = "--tema-usuario",
     .valores = Valores::um,
     .argumentos = "BASE",
     .uso = "mostra o tema gravado para o usuário 0 nessa base do Talvo, depois das\n"
            "regras de carga (sem tema gravado: Branco 2013; sem o arquivo: Azul 2003)",
     .executar = [](Sessao& s, L l) { return comandoTemaUsuario(s, l.valor); }},
    {.nome = "--mostruario",
     .argumentos = "[--base BASE]",
     .uso = "abre o mostruário da barra de formatação, da legenda, das notificações e\n"
            "do menu de temas; o tema escolhido é gravado para o usuário 0 na BASE\n"
            "(criada se não existir)",
     .janela = true,
     .opcao = "base",
     .executar = mostruario},
    {.nome = "--locais",
     .uso = "lista os locais cadastrados (local, código, programa, pasta)",
     .executar = [](Sessao& s, L) { return comandoLocais(s); }},
    {.nome = "--registrar-local",
     .valores = Valores::dois,
     .argumentos = "PROGRAMA PASTA",
     .uso = "cadastra a pasta de um programa (número 0 a 3 ou nome: Magnus, TRM,\n"
            "BLC, Oficina), com as mesmas críticas da ficha Computadores",
     .executar = [](Sessao& s, L l) { return comandoRegistrarLocal(s, l.valor, l.segundoValor); }},
    {.nome = "--remover-local",
     .valores = Valores::um,
     .argumentos = "CODIGO",
     .uso = "remove o local desse código (pergunta antes: confirme com --sim)",
     .executar = [](Sessao& s, L l) { return comandoRemoverLocal(s, l.valor); }},
    {.nome = "--help", .uso = "mostra esta ajuda", .executar = ajuda},
    {.nome = "--version", .uso = "mostra a versão do programa", .executar = versao},
};

}  // namespace

std::span<const Comando> comandos() {
    // A view over the static table, in usage order.
    return kComandos;
}

}  // namespace vvz
