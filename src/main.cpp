// vuveruzarav: the main window, or one command on the start directory. This file reads the
// command line against the core's table (app/Comandos) and starts the process the command needs;
// the windows, which the core cannot open, are started here.

#include "app/Comandos.h"
#include "app/gui/InteracaoJanela.h"
#include "app/gui/Mostruario.h"
#include "app/gui/Principal.h"
#include "ui/gui/Traducao.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

bool saidaEhTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(fileno(stdout)) != 0;
#endif
}

void paraSaidaPadrao(const QString& texto) {
    std::fputs(texto.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

/// The windows, each with the operator answering in its dialogs.
class JanelasDoPrograma final : public vvz::Janelas {
public:
    explicit JanelasDoPrograma(vvz::InteracaoJanela& interacao) : interacao_(interacao) {}

    int principal(vvz::Sessao& sessao) override {
        vvz::Principal janela(sessao.aplicacao());
        interacao_.definirJanela(&janela);
        if (!janela.carregar()) return 1;
        janela.show();
        return QApplication::exec();
    }
    int mostruario(vvz::Sessao& sessao, const QString& base) override {
        vvz::Mostruario janela(sessao.amb);
        interacao_.definirJanela(&janela);
        if (!janela.carregar(base)) return 1;
        janela.show();
        return QApplication::exec();
    }

private:
    vvz::InteracaoJanela& interacao_;
};

/// The main window when no command is given, or a command that opens a window.
int comJanela(int argc, char** argv, const vvz::LinhaDeComando& linha) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vuveruzarav"));
    vvz::ui::pCarregarTraducaoQt();
    vvz::InteracaoJanela interacao;
    vvz::RelogioReal relogio;
    JanelasDoPrograma janelas(interacao);
    vvz::Sessao sessao(interacao, relogio, paraSaidaPadrao, false, &janelas);
    return linha.comando ? linha.comando->executar(sessao, linha) : janelas.principal(sessao);
}

}  // namespace

int main(int argc, char** argv) {
    QStringList argumentos;
    for (int i = 0; i < argc; ++i) argumentos << QString::fromLocal8Bit(argv[i]);
    const auto lida = vvz::lerLinhaDeComando(vvz::comandos(), argumentos);
    if (const auto* erro = std::get_if<vvz::UsoIncorreto>(&lida)) {
        std::fputs(vvz::textoUsoIncorreto(vvz::comandos(), *erro).constData(), stderr);
        return 2;
    }
    const vvz::LinhaDeComando& linha = std::get<vvz::LinhaDeComando>(lida);
    if (!linha.comando || linha.comando->janela) return comJanela(argc, argv, linha);

    QCoreApplication qapp(argc, argv);
    vvz::InteracaoConsole interacao(linha.resposta);
    vvz::RelogioReal relogio;
    vvz::Sessao sessao(interacao, relogio, paraSaidaPadrao, saidaEhTerminal());
    return linha.comando->executar(sessao, linha);
}
