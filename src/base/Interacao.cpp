#include "Interacao.h"

#include <QCoreApplication>
#include <cstdio>

namespace vvz {

QString nomeDoIcone(Icone icone) {
    switch (icone) {
        case Icone::aviso:
            return QStringLiteral("aviso");
        case Icone::erro:
            return QStringLiteral("erro");
        case Icone::informacao:
            return QStringLiteral("informacao");
        case Icone::pergunta:
            return QStringLiteral("pergunta");
        case Icone::nenhum:
            break;
    }
    return QStringLiteral("mensagem");
}

Resposta InteracaoConsole::mensagem(const QString& texto, Icone icone, Botoes botoes) {
    Resposta resposta = Resposta::ok;
    QString linha = nomeDoIcone(icone) + QStringLiteral(": ") + texto;
    // Any other box between two askings makes the next one a new question.
    if (botoes != Botoes::repetirCancelar) ultimaPergunta_.clear();
    if (botoes == Botoes::simNao) {
        resposta = respostaPerguntas_ == Resposta::sim ? Resposta::sim : Resposta::nao;
        linha += resposta == Resposta::sim ? QStringLiteral(" [Sim]") : QStringLiteral(" [Não]");
    } else if (botoes == Botoes::okCancelar) {
        resposta = respostaPerguntas_ == Resposta::sim ? Resposta::ok : Resposta::cancelar;
        linha += resposta == Resposta::ok ? QStringLiteral(" [OK]") : QStringLiteral(" [Cancelar]");
    } else if (botoes == Botoes::repetirCancelar) {
        repeticoes_ = texto == ultimaPergunta_ ? repeticoes_ + 1 : 0;
        ultimaPergunta_ = texto;
        resposta = respostaPerguntas_ == Resposta::sim && repeticoes_ < kRepeticoesMaximas
                       ? Resposta::repetir
                       : Resposta::cancelar;
        linha += resposta == Resposta::repetir ? QStringLiteral(" [Repetir]")
                                               : QStringLiteral(" [Cancelar]");
    }
    // Texts carry CR LF between their lines; the console wants plain line feeds.
    linha.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(stderr, "%s\n", linha.toUtf8().constData());
    std::fflush(stderr);
    return resposta;
}

QString InteracaoConsole::escolherPasta(const QString&, const QString&) {
    return {};
}

void InteracaoConsole::copiarTexto(const QString&) {}

bool InteracaoConsole::imprimir(const QString&) {
    return false;
}

void InteracaoConsole::processarMensagens() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

}  // namespace vvz
