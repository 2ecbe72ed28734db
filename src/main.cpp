// vuveruzarav: the main window, or one headless command on the start directory.

#include "app/Aplicacao.h"
#include "app/Regras.h"
#include "app/gui/InteracaoJanela.h"
#include "app/gui/Principal.h"
#include "net/DadosArquivos.h"
#include "platform/Plataforma.h"
#include "registry/BancoUpdater.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kUso =
    "Uso: vuveruzarav [comando] [opções]\n"
    "\n"
    "Sem comando, abre a janela principal com a pasta atual como pasta inicial.\n"
    "\n"
    "Comandos (sem janela; mensagens vão para a saída de erros):\n"
    "  --listar     executa a inicialização e lista os painéis e o estado\n"
    "  --atualizar  atualiza todos os locais (se as regras permitirem), mostrando o histórico\n"
    "  --restaurar VERSAO\n"
    "               restaura em todos os locais os backups dessa versão (ex.: 1101123)\n"
    "  --criar-base cria um Vuveruzarav.mdb vazio na pasta atual (nunca sobre um existente)\n"
    "  --versao-arquivo ARQUIVO\n"
    "               mostra o recurso de versão de um executável\n"
    "  --help       mostra esta ajuda\n"
    "  --version    mostra a versão do programa\n"
    "\n"
    "Opções:\n"
    "  --sim        responde Sim às perguntas (comandos sem janela)\n"
    "  --nao        responde Não às perguntas (o padrão)\n";

int usoIncorreto(const std::string& argumento) {
    std::fprintf(stderr, "vuveruzarav: argumento desconhecido: %s\n\n%s", argumento.c_str(), kUso);
    return 2;
}

/// The headless commands that share the start-up: --listar, --atualizar, --restaurar.
int semJanela(int argc, char** argv, const std::string& comando, const std::string& versao,
              vvz::Resposta resposta) {
    QCoreApplication qapp(argc, argv);
    vvz::InteracaoConsole interacao(resposta);
    vvz::RelogioReal relogio;
    vvz::Ambiente amb(interacao, relogio);
    vvz::Aplicacao app(amb);
    if (vvz::Erro erro = app.fixarPastas(QString::fromStdString(vvz::plataforma::pastaAtual()))) {
        interacao.mensagem(vvz::fTextoErro(erro), vvz::Icone::aviso, vvz::Botoes::ok);
        return 1;
    }
    app.carregar([](const QString&) {});
    if (comando == "--listar") {
        for (const QString& linha : app.listagem()) std::printf("%s\n", linha.toUtf8().constData());
        return 0;
    }

    // The history as it grows, with plain line feeds.
    QObject::connect(&app.historico(), &vvz::Historico::acrescentado, [](const QString& entrada) {
        QString texto = entrada;
        texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        std::fputs(texto.toUtf8().constData(), stdout);
        std::fflush(stdout);
    });
    auto terminar = [](bool fim) {
        std::fputs("\n", stdout);
        return fim ? 0 : 1;
    };
    QString motivo;
    if (comando == "--atualizar") {
        if (!vvz::fPodeAtualizar(app, &motivo)) {
            interacao.mensagem(QStringLiteral("A atualização não pode ser feita: ") + motivo,
                               vvz::Icone::erro, vvz::Botoes::ok);
            return 1;
        }
        return terminar(app.atualizar());
    }
    // --restaurar: the backups of that version folder, checked as the operator would.
    vvz::ModeloArvore& backups = app.tvBackups();
    const QString codigo = QString::fromStdString(versao);
    const QChar sep = QLatin1Char(vvz::plataforma::separador());
    vvz::ModeloArvore::No* pasta = nullptr;
    for (vvz::ModeloArvore::No* n : backups.nos()) {
        const bool daVersao =
            !n->filhos.empty() && n->filhos.front()->tag.section(sep, -2, -2) == codigo;
        if (n->chave.startsWith(QLatin1Char('P')) && daVersao) pasta = n;
    }
    if (!pasta) {
        interacao.mensagem(
            QStringLiteral("Não há backups da versão %1 de programas em uso.").arg(codigo),
            vvz::Icone::erro, vvz::Botoes::ok);
        return 1;
    }
    backups.setData(backups.indice(pasta), Qt::Checked, Qt::CheckStateRole);
    if (!vvz::fPodeRestaurar(app, &motivo)) {
        interacao.mensagem(QStringLiteral("A restauração não pode ser feita: ") + motivo,
                           vvz::Icone::erro, vvz::Botoes::ok);
        return 1;
    }
    return terminar(app.restaurar());
}

int criarBase(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    vvz::InteracaoConsole interacao;
    const vvz::Configuracao config =
        vvz::Configuracao::carregar(QString::fromStdString(vvz::plataforma::pastaAtual()));
    const QString arquivo = vvz::nomeArquivoBanco();
    if (QFileInfo::exists(
            QString::fromStdString(vvz::plataforma::resolverNome(arquivo.toStdString())))) {
        interacao.mensagem(
            QStringLiteral("O arquivo %1 já existe nesta pasta; nada foi alterado.").arg(arquivo),
            vvz::Icone::aviso, vvz::Botoes::ok);
        return 1;
    }
    if (const vvz::motor::ErroBanco erro =
            vvz::criarBancoUpdater(arquivo, vvz::senhaBanco(config))) {
        interacao.mensagem(vvz::fTextoErro({erro.numero, erro.descricao}), vvz::Icone::aviso,
                           vvz::Botoes::ok);
        return 1;
    }
    std::printf("%s\n", QStringLiteral("Criado %1 com as tabelas TABELA_LOCAIS e TABELA_DOWNLOADS.")
                            .arg(QFileInfo(arquivo).absoluteFilePath())
                            .toUtf8()
                            .constData());
    return 0;
}

int versaoArquivo(int argc, char** argv, const std::string& caminho) {
    QCoreApplication qapp(argc, argv);
    vvz::InteracaoConsole interacao;
    const QString arquivo = QString::fromStdString(caminho);
    if (!vvz::plataforma::abreParaLeitura(caminho)) {
        interacao.mensagem(QStringLiteral("Não foi possível ler o arquivo %1.").arg(arquivo),
                           vvz::Icone::erro, vvz::Botoes::ok);
        return 1;
    }
    vvz::DadosArquivos dados;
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
        std::printf("%s\t%s\n", nome, valor.toUtf8().constData());
    return 0;
}

int janela(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vuveruzarav"));
    vvz::InteracaoJanela interacao;
    vvz::RelogioReal relogio;
    vvz::Ambiente amb(interacao, relogio);
    vvz::Aplicacao app(amb);
    vvz::Principal principal(app);
    interacao.definirJanela(&principal);
    if (!principal.carregar()) return 1;
    principal.show();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    std::string comando;
    std::string arquivo;
    vvz::Resposta resposta = vvz::Resposta::nao;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--versao-arquivo" || a == "--restaurar") && comando.empty()) {
            if (i + 1 >= argc) return usoIncorreto(a);
            comando = a;
            arquivo = argv[++i];
        } else if (a == "--sim") {
            resposta = vvz::Resposta::sim;
        } else if (a == "--nao") {
            resposta = vvz::Resposta::nao;
        } else if (comando.empty() && (a == "--listar" || a == "--help" || a == "--version" ||
                                       a == "--criar-base" || a == "--atualizar")) {
            comando = a;
        } else {
            return usoIncorreto(a);
        }
    }
    if (comando == "--help") {
        std::fputs(kUso, stdout);
        return 0;
    }
    if (comando == "--version") {
        std::printf("vuveruzarav %s\n", vvz::textoVersaoPrograma().toUtf8().constData());
        return 0;
    }
    if (comando == "--listar" || comando == "--atualizar" || comando == "--restaurar")
        return semJanela(argc, argv, comando, arquivo, resposta);
    if (comando == "--criar-base") return criarBase(argc, argv);
    if (comando == "--versao-arquivo") return versaoArquivo(argc, argv, arquivo);
    return janela(argc, argv);
}
