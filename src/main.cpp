// vuveruzarav: the main window, or one headless command on the start directory.

#include "app/Aplicacao.h"
#include "app/gui/InteracaoJanela.h"
#include "app/gui/Principal.h"
#include "platform/Plataforma.h"

#include <QApplication>
#include <QCoreApplication>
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

int listar(int argc, char** argv, vvz::Resposta resposta) {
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
    for (const QString& linha : app.listagem()) std::printf("%s\n", linha.toUtf8().constData());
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
    vvz::Resposta resposta = vvz::Resposta::nao;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--sim") {
            resposta = vvz::Resposta::sim;
        } else if (a == "--nao") {
            resposta = vvz::Resposta::nao;
        } else if (comando.empty() && (a == "--listar" || a == "--help" || a == "--version")) {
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
    if (comando == "--listar") return listar(argc, argv, resposta);
    return janela(argc, argv);
}
