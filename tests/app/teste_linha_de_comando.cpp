// The executable's command line read in process, against the real table of commands: what each
// argument list gives, and the usage made from the table. The process itself is run in
// tests/main.

#include "app/Comandos.h"

#include <gtest/gtest.h>

using namespace vvz;

namespace {

/// What a line reads as, in one comparable text: the command and its values, or the error.
QString lido(const QStringList& argumentos) {
    const auto r =
        lerLinhaDeComando(comandos(), QStringList{QStringLiteral("vuveruzarav")} + argumentos);
    if (const auto* erro = std::get_if<UsoIncorreto>(&r))
        return (erro->motivo == UsoIncorreto::Motivo::programa ? QStringLiteral("programa ")
                                                               : QStringLiteral("erro ")) +
               erro->argumento;
    const LinhaDeComando& l = std::get<LinhaDeComando>(r);
    QString t = l.comando ? QString::fromLatin1(l.comando->nome) : QStringLiteral("janela");
    if (!l.valor.isEmpty()) t += QStringLiteral(" valor=") + l.valor;
    if (!l.segundoValor.isEmpty()) t += QStringLiteral(" segundo=") + l.segundoValor;
    if (l.opcao) t += QStringLiteral(" opcao=") + *l.opcao;
    if (l.programas)
        for (bool p : *l.programas) t += p ? QLatin1Char('1') : QLatin1Char('0');
    if (l.resposta == Escolha::sim) t += QStringLiteral(" sim");
    return t;
}

}  // namespace

TEST(LinhaDeComando, EachArgumentListReadsAsToday) {
    const struct {
        QStringList argumentos;
        const char* esperado;
    } casos[] = {
        // The window, which the answer options leave a window.
        {{}, "janela"},
        {{"--sim"}, "janela sim"},
        {{"--listar"}, "--listar"},
        {{"--sim", "--listar"}, "--listar sim"},
        {{"--listar", "--sim", "--nao"}, "--listar"},
        {{"--help"}, "--help"},
        {{"--version"}, "--version"},
        // An optional value is taken only when it does not look like an option.
        {{"--baixar"}, "--baixar"},
        {{"--baixar", "mag, of"}, "--baixar valor=mag, of1001"},
        {{"--baixar=TRM"}, "--baixar valor=TRM0100"},
        {{"--baixar", "--sim"}, "--baixar sim"},
        {{"--baixar", "MAG,XYZ"}, "programa XYZ"},
        {{"--baixar", "MAG", "OF"}, "erro OF"},
        {{"--baixar", "--listar"}, "erro --listar"},
        // A value is the next argument whatever it looks like.
        {{"--restaurar", "1101123-2"}, "--restaurar valor=1101123-2"},
        {{"--restaurar", "--sim"}, "--restaurar valor=--sim"},
        {{"--versao-arquivo=a b.exe"}, "--versao-arquivo valor=a b.exe"},
        {{"--tema-usuario", "Base.mdb", "--sim"}, "--tema-usuario valor=Base.mdb sim"},
        {{"--remover-local", "1", "--sim"}, "--remover-local valor=1 sim"},
        {{"--restaurar"}, "erro --restaurar"},
        {{"--remover-local"}, "erro --remover-local"},
        // Two values: the folder is the argument after the program, whatever it looks like.
        {{"--registrar-local", "0", "Matriz"}, "--registrar-local valor=0 segundo=Matriz"},
        {{"--registrar-local", "0", "--pasta"}, "--registrar-local valor=0 segundo=--pasta"},
        {{"--registrar-local=0", "Matriz"}, "--registrar-local valor=0 segundo=Matriz"},
        {{"--sim", "--registrar-local", "TRM", "-x"}, "--registrar-local valor=TRM segundo=-x sim"},
        {{"--registrar-local", "0"}, "erro 0"},
        {{"--registrar-local"}, "erro --registrar-local"},
        {{"--registrar-local", "0", "a", "b"}, "erro b"},
        // The showcase's own option, which no other command takes.
        {{"--mostruario"}, "--mostruario"},
        {{"--mostruario", "--base", "Suite.mdb"}, "--mostruario opcao=Suite.mdb"},
        {{"--base=Suite.mdb", "--mostruario"}, "--mostruario opcao=Suite.mdb"},
        {{"--base", "Suite.mdb"}, "erro --base"},
        {{"--listar", "--base", "Suite.mdb"}, "erro --base"},
        // What is not understood: the first argument that looks like an unknown option, a
        // stray value, a second command, a value given to a command that takes none.
        {{"--nada"}, "erro --nada"},
        {{"--listar", "--nada", "-x"}, "erro --nada"},
        {{"-listar"}, "erro -listar"},
        {{"-h"}, "erro -h"},
        {{"--LISTAR"}, "erro --LISTAR"},
        {{"listar"}, "erro listar"},
        {{"-"}, "erro -"},
        {{""}, "erro "},
        {{"--locais", "x"}, "erro x"},
        {{"--listar=1"}, "erro --listar=1"},
        {{"--listar", "--tema"}, "erro --tema"},
        {{"--listar", "--listar"}, "erro --listar"},
        {{"--"}, "erro --"},
        {{"--listar", "--"}, "erro --"},
        {{"--restaurar", "--"}, "erro --"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.argumentos.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(lido(c.argumentos), QString::fromUtf8(c.esperado));
    }
}

TEST(LinhaDeComando, TheUsageIsMadeFromTheTable) {
    const QString uso = textoDeUso(comandos());
    // Every command has its line, with what follows its name, in the table's order.
    qsizetype antes = 0;
    for (const Comando& c : comandos()) {
        QString assinatura = QStringLiteral("\n  ") + QString::fromLatin1(c.nome);
        if (*c.argumentos) assinatura += QLatin1Char(' ') + QString::fromUtf8(c.argumentos);
        const qsizetype onde = uso.indexOf(assinatura + QLatin1Char(' '));
        const qsizetype ondeSo = uso.indexOf(assinatura + QLatin1Char('\n'));
        const qsizetype achado = onde >= 0 ? onde : ondeSo;
        EXPECT_GT(achado, antes) << c.nome;
        antes = achado;
    }
    // The text the operator has always read.
    EXPECT_EQ(
        uso,
        QString::fromUtf8(
            "Uso: vuveruzarav [comando] [opções]\n"
            "\n"
            "Sem comando, abre a janela principal com a pasta atual como pasta inicial.\n"
            "\n"
            "Comandos (sem janela; mensagens vão para a saída de erros):\n"
            "  --listar     executa a inicialização e lista os painéis e o estado\n"
            "  --atualizar  atualiza todos os locais (se as regras permitirem), mostrando o "
            "histórico\n"
            "  --baixar [PROGRAMAS]\n"
            "               baixa do site os pacotes da versão atual dos programas marcados na "
            "janela\n"
            "               de downloads, ou dos programas dados (ex.: MAG,OF), que ficam "
            "marcados\n"
            "  --restaurar PASTA\n"
            "               restaura em todos os locais os backups dessa pasta de Backups\n"
            "               (ex.: 1101123, 1101123-2, SemVersao)\n"
            "  --criar-base cria um Vuveruzarav.mdb vazio na pasta atual (nunca sobre um "
            "existente)\n"
            "  --versao-arquivo ARQUIVO\n"
            "               mostra o recurso de versão de um executável\n"
            "  --tema       mostra o tema que a janela principal usaria (número e nome)\n"
            "  --temas      lista os temas do menu de temas (conforme os arquivos da pasta Dlls)\n"
            "  --tema-usuario BASE\n"
            "               mostra o tema gravado para o usuário 0 nessa base do Talvo, depois "
            "das\n"
            "               regras de carga (sem tema gravado: Branco 2013; sem o arquivo: Azul "
            "2003)\n"
            "  --mostruario [--base BASE]\n"
            "               abre o mostruário da barra de formatação, da legenda, das notificações "
            "e\n"
            "               do menu de temas; o tema escolhido é gravado para o usuário 0 na BASE\n"
            "               (criada se não existir)\n"
            "  --locais     lista os locais cadastrados (local, código, programa, pasta)\n"
            "  --registrar-local PROGRAMA PASTA\n"
            "               cadastra a pasta de um programa (número 0 a 3 ou nome: Magnus, TRM,\n"
            "               BLC, Oficina), com as mesmas críticas da ficha Computadores\n"
            "  --remover-local CODIGO\n"
            "               remove o local desse código (pergunta antes: confirme com --sim)\n"
            "  --help       mostra esta ajuda\n"
            "  --version    mostra a versão do programa\n"
            "\n"
            "Opções:\n"
            "  --sim        responde Sim às perguntas (comandos sem janela)\n"
            "  --nao        responde Não às perguntas (o padrão)\n"));

    const QByteArray erro = textoUsoIncorreto(comandos(), {QStringLiteral("--nada")});
    EXPECT_EQ(erro, "vuveruzarav: argumento desconhecido: --nada\n\n" + uso.toUtf8());
    const QByteArray programa = textoUsoIncorreto(
        comandos(), {QStringLiteral("XYZ"), UsoIncorreto::Motivo::programa, "--baixar"});
    EXPECT_EQ(programa,
              "vuveruzarav: programa desconhecido em --baixar: \"XYZ\"\n\n" + uso.toUtf8());
}
