/*
 * Opens and defines the suite's database for a Camada_BaseDados. BASE_Definir opens the file and
 * reads from the connect string of its TABELA_CONFIG whether it is a plain file or a link to a
 * server. For a link on a shared file outside the user's profile, it copies that file into a
 * private folder under the profile and defines the copy in its turn. Each failure carries a step
 * number (passo) that falhaDefinir appends for the operator. Errors are loaded from the engine and
 * worded by Erro_Tratar into a repeat, cancel or end-the-program answer, which fExecutarRepetindo
 * uses to retry an operation a bounded number of times. The shared instance is held by
 * EstadoCamada::atual().
 */
#include "Camada_BaseDados.h"

#include "Conexao.h"
#include "EstadoCamada.h"
#include "TratamentoErro.h"
#include "base/Caminhos.h"
#include "base/Disco.h"
#include "base/ErrosBanco.h"
#include "base/Espera.h"
#include "engine/Odbc.h"
#include "platform/Plataforma.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace vvz {

namespace {

const QString kRotinaDefinir = QStringLiteral("Camada_BaseDados.BASE_Definir");
// The machine number that Outros_BuscarNumeroMaquinas gives for every database.
const QString kMaquina = QStringLiteral("99");
/// The external 6-to-7 converter, below the application folder.
const QString kConversor = QStringLiteral("Dlls/VudodivaZE6r7.DLL");
/// The database file the converter works on when it is given none.
const QString kBasePadrao = QStringLiteral("Vuveruzarav.mdb");
/// The first major version that needs no conversion.
constexpr int kVersaoSemConversao = 7;

// Shown both when the definition fails on a wrong password and when no old password opens the
// file.
const QString kMsgVersao9 = QStringLiteral("A base de dados do Talvo não se encontra na versão 9!");

QString senhaDoFragmento(const QString& fragmento) {
    // The password is the pwd value of a connect-string fragment, so callers pass fragments like
    // the ";pwd=" ones built for the old passwords.
    return fValorConexao(fragmento, QStringLiteral("pwd"));
}

QString nativo(const QString& caminho) {
    // An absolute, cleaned path with native separators, so that two spellings of one file compare
    // equal in mesmoCaminho.
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(caminho).absolutePath()));
}

bool mesmoCaminho(const QString& a, const QString& b) {
    return nativo(a).compare(nativo(b), Qt::CaseInsensitive) == 0;
}

bool emUsoPorOutro(const QString& arquivo) {
    return plataforma::emUso(arquivo.toStdString(), plataforma::SomenteLeitura::ignorar);
}

Erro erroSemPerfil() {
    return Erro{erros::kCaminhoNaoEncontrado,
                QStringLiteral("A pasta do perfil do usuário não foi encontrada (USERPROFILE e "
                               "HOME vazias).")};
}

Erro erroEmUso(const QString& arquivo) {
    // Carries the old engine's exclusive-open number, so the error sorts like the engine's own
    // refusal.
    return Erro{erros::kBancoAbertoExclusivo,
                QStringLiteral("O arquivo '%1' já está em uso.").arg(arquivo)};
}

/// What the operator is told when a file that must be written over is in use by somebody else.
QString fTextoArquivoEmUso(const QString& arquivo) {
    return QStringLiteral("Não foi possível atualizar a versão da base ") + arquivo + kCrLf +
           QStringLiteral("Certifique-se que ninguém esteja utilizando este arquivo!");
}

QString textoVersaoBase(const QString& versao) {
    // The first two characters of the version, without a trailing dot: "9.5" gives "9" and "10.2"
    // gives "10".
    QString v = versao.left(2);
    if (v.size() == 2 && v.at(1) == QLatin1Char('.')) v.chop(1);
    return v;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// What the layer asks of the engine beyond the common object model.

namespace {

/// The connect string of a table definition: "" for a local table, the ODBC connect string for
/// a linked one.
QString conexaoDaTabela(motor::Banco& banco, const QString& tabela) {
    const std::optional<motor::DefinicaoTabela> d = banco.tabela(tabela);
    return d ? d->conexao : QString();
}

/// Opens the file for this connection alone. Another process that holds the file open at all
/// (not only through the engine) counts as a user: the file is then left alone.
std::unique_ptr<motor::Banco> abrirExclusivo(const QString& arquivo, const QString& fragmento,
                                             Erro& erro) {
    if (emUsoPorOutro(arquivo)) {
        erro = erroEmUso(arquivo);
        return nullptr;
    }
    motor::OpcoesAbertura opcoes;
    opcoes.exclusivo = true;
    return motor::abrirArquivo(arquivo, senhaDoFragmento(fragmento), erro, opcoes);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

Camada_BaseDados::Camada_BaseDados(Ambiente& amb) : amb_(amb) {}

Camada_BaseDados::~Camada_BaseDados() {
    BASE_Liberar();
}

void Camada_BaseDados::BASE_Liberar() {
    EstruturaTabela.clear();
    EstruturaCampo.clear();
    EstruturaIndice.clear();
    fecharBanco();
}

void Camada_BaseDados::fecharBanco() {
    BancoDados.reset();
}

Conclusao Camada_BaseDados::BASE_Definir(QString& vLocal, const QString& vSenha,
                                         bool vRotinaQueChamaTemTratamentoErro,
                                         bool vCopiarSQLParaTemp, bool vTenhoDadosBancoOriginal,
                                         bool vTrocarSenha, bool vSQLServerNaoExcluirTemporario,
                                         bool vForcarUtilizacaoSQLServerLocal) {
    // This overload only packs its flags into OpcoesDefinicao.
    return BASE_Definir(vLocal, vSenha,
                        {.rotinaQueChamaTemTratamentoErro = vRotinaQueChamaTemTratamentoErro,
                         .copiarSQLParaTemp = vCopiarSQLParaTemp,
                         .tenhoDadosBancoOriginal = vTenhoDadosBancoOriginal,
                         .trocarSenha = vTrocarSenha,
                         .sqlServerNaoExcluirTemporario = vSQLServerNaoExcluirTemporario,
                         .forcarUtilizacaoSQLServerLocal = vForcarUtilizacaoSQLServerLocal});
}

Conclusao Camada_BaseDados::BASE_Definir(QString& vLocal, const QString& vSenha,
                                         const OpcoesDefinicao& vOpcoes) {
    // 10 marks a failure before definir starts. definir raises passo as it goes, so falhaDefinir
    // shows how far it got.
    int passo = 10;
    Erro_Limpar();
    Conclusao d = definir(vLocal, vSenha, vOpcoes, passo);
    // A caller with its own error treatment gets the error back untouched. Otherwise falhaDefinir
    // tells the operator and returns no error with the flag set.
    if (d.erro && !vOpcoes.rotinaQueChamaTemTratamentoErro)
        return falhaDefinir(d.erro, passo, vLocal);
    return d;
}

Conclusao Camada_BaseDados::definir(QString& vLocal, const QString& vSenha, OpcoesDefinicao o,
                                    int& passo) {
    passo = 60;
    // Any file left open by an earlier definition is closed first, before the password check opens
    // the file on its own.
    fecharBanco();

    if (o.trocarSenha) {
        passo = 100;
        Conclusao d = pConferirSenhaBase(vLocal, vSenha);
        if (!d.ok()) return d;
    }

    if (o.forcarUtilizacaoSQLServerLocal) {
        passo = 130;
        // A forced local copy is used where it is: it is not copied again, and the original's path
        // and connection recorded earlier are kept.
        o.copiarSQLParaTemp = false;
        o.tenhoDadosBancoOriginal = true;
        const QString perfil = fPastaPerfil();
        if (perfil.isEmpty()) return {erroSemPerfil()};
        passo = 270;
        // The file name of vLocal is kept and moved into the private copy folder. vLocal is
        // written back, so the caller sees the new path.
        vLocal = fPastaCopiaLocal(perfil, QCoreApplication::applicationName(), fNomeExecutavel()) +
                 Outros_Arquivos_RetornaBanco(vLocal);
    }

    passo = 290;
    // Remembered so that BASE_Refresh can define the same file again.
    BancoDados_Local = vLocal;
    BancoDados_Senha = vSenha;

    passo = 310;
    Erro erro;
    BancoDados = motor::abrirArquivo(vLocal, senhaDoFragmento(vSenha), erro);
    if (erro) return {erro};

    passo = 320;
    QString conexaoConfig;
    if (BancoDados->existeTabela(kTabelaConfig)) {
        passo = 330;
        conexaoConfig = conexaoDaTabela(*BancoDados, kTabelaConfig).trimmed();
        // An empty connect string on the config table means a local table, so the whole database
        // is a file. Any connect string makes it a server link.
        TipoBancoDados = conexaoConfig.isEmpty() ? kTipoArquivo : kTipoServidor;
        // When the caller already knows the original, as when a copy is being defined, the
        // recorded path and connection of the shared file stay as they are.
        if (!o.tenhoDadosBancoOriginal) {
            passo = 340;
            vBancoOriginal_Local = vLocal;
            vBancoOriginal_Conexao = conexaoConfig;
        }
        if (TipoBancoDados == kTipoServidor) {
            passo = 380;
            // A link that names a driver by path (or anything the engine would refuse to
            // connect with) fails the definition here, before a copy is made or a read
            // reaches the server; the values below are then never read from it.
            for (const QString& c : {conexaoConfig, vBancoOriginal_Conexao})
                if (Erro e = motor::conferirConexao(c)) return {e};
            // The server values come from the original's connection. It is conexaoConfig unless
            // the original was already known.
            SQL_Servidor = fValorConexao(vBancoOriginal_Conexao, QStringLiteral("SERVER"));
            SQL_User = fValorConexao(vBancoOriginal_Conexao, QStringLiteral("UID"));
            SQL_Base = fValorConexao(vBancoOriginal_Conexao, QStringLiteral("DATABASE"));
            SQL_Password = fValorConexao(vBancoOriginal_Conexao, QStringLiteral("PWD"));
        }
    } else {
        passo = 450;
        TipoBancoDados = kTipoArquivo;
    }

    passo = 470;
    // Only a server link is copied. A file database is always used in place.
    if (TipoBancoDados == kTipoServidor && o.copiarSQLParaTemp) {
        // The private copy is defined in its turn, knowing the shared file it came from.
        const OpcoesDefinicao naCopia{
            .rotinaQueChamaTemTratamentoErro = o.rotinaQueChamaTemTratamentoErro,
            .copiarSQLParaTemp = false,
            .tenhoDadosBancoOriginal = true};
        passo = 480;
        const QString perfil = fPastaPerfil();
        if (perfil.isEmpty()) return {erroSemPerfil()};
        // A file outside the profile is taken as the shared one. A file inside it is taken as a
        // private copy already.
        if (!fDentroDaPasta(vLocal, perfil)) {
            // The shared file: every user works on a private copy of it.
            passo = 490;
            // The connection the copy is expected to carry. It is compared when a copy inside the
            // profile is defined with copying asked for.
            vBancoCopia_Conexao = vBancoOriginal_Conexao;
            passo = 500;
            // Temp is made first because the copy folder lies inside it.
            if (Erro e = pCriarPasta(juntarCaminho(perfil, QStringLiteral("Temp")))) return {e};
            passo = 520;
            const QString pasta =
                fPastaCopiaLocal(perfil, QCoreApplication::applicationName(), fNomeExecutavel());
            passo = 610;
            if (Erro e = pCriarPasta(pasta)) return {e};
            passo = 620;
            vBancoOriginal_Local = vLocal;
            vBancoOriginal_Conexao = conexaoConfig;
            passo = 640;
            // The shared file is closed before it is copied.
            fecharBanco();
            passo = 660;
            vBancoCopia_Local = pasta + Outros_Arquivos_RetornaBanco(vLocal);
            passo = 680;
            const bool existe = Outros_Arquivos_ExisteArquivo(vBancoCopia_Local);
            // A copy that another program of this user holds open is used as it is, stale or
            // not; otherwise it is refreshed unless the caller keeps it.
            const bool renovar =
                !existe || (!o.sqlServerNaoExcluirTemporario && !emUsoPorOutro(vBancoCopia_Local));
            if (renovar) {
                passo = 730;
                if (Erro e = motor::copiarArquivo(vLocal, vBancoCopia_Local)) return {e};
            }
            passo = 760;
            QString copia = vBancoCopia_Local;
            // The copy is defined with copiarSQLParaTemp off, so the inner call goes straight to
            // reading its configuration, and tenhoDadosBancoOriginal keeps the shared file's
            // values recorded above. A failure is handled by the inner BASE_Definir, and its
            // result passes through this one unchanged.
            return BASE_Definir(copia, vSenha, naCopia);
        }
        passo = 780;
        const QString conexaoAtual = conexaoDaTabela(*BancoDados, kTabelaConfig).trimmed();
        // When the original was not known, vBancoOriginal_Local was just set to vLocal, so this
        // check cannot fire. It fires only for a copy whose link differs from the shared file's
        // link.
        if (!mesmoCaminho(vLocal, vBancoOriginal_Local) && conexaoAtual != vBancoCopia_Conexao) {
            // The copy was made from an older shared file: make it again.
            passo = 790;
            fecharBanco();
            passo = 810;
            // A copy held by another process is not overwritten. fConferirArquivoLivre has told
            // the operator, and the definition ends flagged.
            if (fConferirArquivoLivre(vLocal)) return {{}, true};
            if (Erro e = motor::copiarArquivo(vBancoOriginal_Local, vLocal)) return {e};
            passo = 820;
            return BASE_Definir(vLocal, vSenha, naCopia);
        }
    }

    passo = 860;
    // Reads the unit and the version. A failed read of an existing config table fails the
    // definition.
    if (Erro e = lerDadosConfiguracao()) return {e};
    passo = 870;
    MinhaMaquina = Outros_BuscarNumeroMaquinas();
    passo = 880;
    return {};
}

Erro Camada_BaseDados::fConferirArquivoLivre(const QString& vArquivo) {
    // A free file gives no error and no message.
    if (!emUsoPorOutro(vArquivo)) return {};
    const QString texto = fTextoArquivoEmUso(vArquivo);
    amb_.interacao.mensagem(texto, Icone::erro);
    return Erro{erros::kBancoAbertoExclusivo, texto};
}

Conclusao Camada_BaseDados::falhaDefinir(const Erro& erro, int passo, const QString& vLocal) {
    const QString linha = QStringLiteral(" Erro na linha: ") + QString::number(passo);
    Erro_Carregar(erro);
    QString mensagem;
    // The switch reads ErroNumero rather than erro.numero because Erro_Carregar may have replaced
    // a generic ODBC failure with the server's first error.
    switch (ErroNumero) {
        case erros::kBancoPrecisaReparo:
        case erros::kFormatoBancoInvalido:
            mensagem = QStringLiteral("A Base de dados precisa ser reparada.");
            break;
        case erros::kBancoNaoEncontrado:
            mensagem = QStringLiteral(
                "O programa não encontrou a base de dados. Para instalá-la "
                "use o CD original do Talvo.");
            break;
        case erros::kErroAcessoBanco:
            mensagem = QStringLiteral(
                "Ocorreu um erro no acesso a base de dados. Reinicialize o "
                "seu computador para solucionar este problema.");
            break;
        case erros::kSenhaBancoInvalida:
            mensagem = kMsgVersao9;
            break;
        default:
            mensagem = QStringLiteral(
                           "Ocorreu o erro %1. Entre em contato com seu fornecedor, "
                           "informe o número do erro para solucionar este problema.")
                           .arg(ErroNumero);
    }
    QString texto = mensagem + linha;
    // A wrong password is shown without the file path. Every other error goes through Erro_Tratar
    // with the path appended and without the note on redoing the operation.
    if (ErroNumero == erros::kSenhaBancoInvalida) {
        amb_.interacao.mensagem(texto, Icone::erro);
    } else {
        texto += kCrLf + QStringLiteral("(Base de dados = ") + vLocal + QLatin1Char(')');
        Erro_Tratar(kRotinaDefinir, {.detalhe = texto, .msgMovimentacao = false});
    }
    return {{}, true};
}

Conclusao Camada_BaseDados::BASE_Refresh() {
    QString local = BancoDados_Local;
    // The shared file's path and connection stay when they are known, so that the refresh
    // compares the copy with the shared file rather than with itself.
    const bool conhecido = !vBancoOriginal_Local.isEmpty();
    // A copy is defined again from its own path. The stored shared-file values are kept only when
    // they exist.
    return BASE_Definir(local, BancoDados_Senha, {.tenhoDadosBancoOriginal = conhecido});
}

Conclusao Camada_BaseDados::pConferirSenhaBase(const QString& vLocal, const QString& vSenha) {
    Erro erro;
    // The file opens with the given password, so there is nothing to change.
    if (motor::abrirArquivo(vLocal, senhaDoFragmento(vSenha), erro)) return {};
    // An exclusive-open refusal is shown to the operator and ends flagged. Any other error goes
    // back to the caller.
    const auto falha = [&](const Erro& e) -> Conclusao {
        if (e.numero == erros::kBancoAbertoExclusivo) {
            amb_.interacao.mensagem(fTextoArquivoEmUso(vLocal), Icone::erro);
            return {{}, true};
        }
        return {e};
    };
    // Only a wrong password leads on to the old passwords.
    if (erro.numero != erros::kSenhaBancoInvalida) return falha(erro);

    // The two old passwords are tried in this order, each opening the file exclusively. The first
    // that opens it is the one replaced later.
    const QString antigas[] = {QStringLiteral(";pwd=") + amb_.config.senhaSuiteAntiga1(),
                               QStringLiteral(";pwd=") + amb_.config.senhaSuiteAntiga2()};
    std::unique_ptr<motor::Banco> banco;
    QString antiga;
    for (const QString& fragmento : antigas) {
        banco = abrirExclusivo(vLocal, fragmento, erro);
        if (banco) {
            antiga = fragmento;
            break;
        }
        // A failure other than a wrong password stops the search.
        if (erro.numero != erros::kSenhaBancoInvalida) return falha(erro);
    }
    // Neither old password opens the file: the operator gets the version message and the result is
    // flagged.
    if (!banco) {
        amb_.interacao.mensagem(kMsgVersao9, Icone::erro);
        return {{}, true};
    }

    if (banco->existeTabela(kTabelaConfig)) {
        motor::Resultado r;
        if (Erro e = banco->consultar(QStringLiteral("SELECT Versao FROM TABELA_CONFIG"), {}, r))
            return falha(e);
        if (r.linhas.empty()) return {};
        // The whole major number counts: a version 10 file is not older than 7.
        if (fVersaoMaior(r.linhas.front().value(0).toString()) < kVersaoSemConversao) {
            // fVersaoMaior("6.5") is 6, so the file is converted. The exclusive handle is dropped
            // first so that the converter can open the file.
            banco.reset();
            return Atualizar_6x7(vLocal);
        }
    }
    // The content stays. Only the password changes, from the old one found to the new one.
    if (Erro e = banco->trocarSenha(senhaDoFragmento(antiga), senhaDoFragmento(vSenha)))
        return falha(e);
    return {};
}

Conclusao Camada_BaseDados::Atualizar_6x7(const QString& vBase) {
    // A blank name falls back to the converter's default file. A name without a separator is
    // looked for in the system folder.
    QString base = vBase.trimmed().isEmpty() ? kBasePadrao : vBase;
    if (!base.contains(separadorCaminho())) base = juntarCaminho(fPastaSistema(), base);
    // The converter rewrites the file: the shared instance lets go of it first.
    if (fCamadaCompartilhada() == this)
        BASE_Liberar();
    else
        pLiberarCamadaCompartilhada();
    const QString conversor = juntarCaminho(fPastaPrograma(), kConversor);
    // Without the converter nothing is touched: the operator is told and the result is flagged.
    if (!Outros_Arquivos_ExisteArquivo(conversor)) {
        amb_.interacao.mensagem(
            QStringLiteral("Não foi encontrada a DLL de conversão do banco de dados."),
            Icone::erro);
        return {{}, true};
    }
    int pid = -1;
    // The converter starts in the program folder with the database path as its only argument.
    if (const std::error_code c = plataforma::iniciar(conversor.toStdString(), {base.toStdString()},
                                                      fPastaPrograma().toStdString(), pid)) {
        const Erro e = erroDeArquivo(c, conversor);
        amb_.interacao.mensagem(QStringLiteral("Error n°:%1 (%2) em Camada_BaseDados.Atualizar_6x7")
                                    .arg(e.numero)
                                    .arg(e.descricao),
                                Icone::erro);
        return {};
    }
    return {{}, true};
}

qint32 Camada_BaseDados::Outros_Buscar_Dados_CFG() {
    // Any read error is dropped, and 0 is always returned.
    lerDadosConfiguracao();
    return 0;
}

Erro Camada_BaseDados::lerDadosConfiguracao() {
    // These defaults hold whenever the read gives nothing: unit 1 and no version.
    MinhaUN = 1;
    VersaoBase.clear();
    VersaoCompletaBase.clear();
    // With no open database the defaults stay and no error is given.
    if (!BancoDados) return {};
    motor::Resultado r;
    if (Erro e = BancoDados->consultar(QStringLiteral("SELECT * FROM TABELA_CONFIG"), {}, r)) {
        // A database without the table has no configuration to read; one whose table cannot be
        // read (a link to a server that is down) would have every code computed for unit 1.
        if (!BancoDados->existeTabela(QStringLiteral("TABELA_CONFIG"))) return {};
        return e;
    }
    // Finds a column by name with case ignored, or -1 when it is absent.
    const auto coluna = [&](const QString& nome) {
        for (int i = 0; i < r.colunas.size(); ++i)
            if (r.colunas.at(i).compare(nome, Qt::CaseInsensitive) == 0) return i;
        return -1;
    };
    const int un = coluna(QStringLiteral("MINHA_UN"));
    const int versao = coluna(QStringLiteral("VERSAO"));
    // A missing column or an empty table keeps the defaults.
    if (un < 0 || versao < 0 || r.linhas.empty()) return {};
    const QVariantList& linha = r.linhas.front();
    // A null unit also reads as 1, and a null version as empty.
    MinhaUN = linha.value(un).isNull() ? 1 : linha.value(un).toInt();
    VersaoCompletaBase = linha.value(versao).isNull() ? QString() : linha.value(versao).toString();
    VersaoBase = textoVersaoBase(VersaoCompletaBase);
    return {};
}

QString Camada_BaseDados::Outros_BuscarNumeroMaquinas() const {
    return kMaquina;
}

QString Camada_BaseDados::Outros_Arquivos_RetornaBanco(const QString& vLocalBanco) {
    // Everything after the last separator. A name without a separator comes back whole.
    const qsizetype i = vLocalBanco.lastIndexOf(separadorCaminho());
    return i < 0 ? vLocalBanco : vLocalBanco.mid(i + 1);
}

bool Camada_BaseDados::Outros_Arquivos_ExisteDiretorio(QString vDiretorio) {
    return fExistePasta(vDiretorio);
}

bool Camada_BaseDados::Outros_Arquivos_ExisteArquivo(const QString& vPath) {
    return fExisteArquivo(amb_, vPath);
}

void Camada_BaseDados::pExcluirArquivoLocal(const QString& vArquivo) {
    plataforma::excluir(vArquivo.toStdString());
}

// ---------------------------------------------------------------------------------------------
// Errors.

void Camada_BaseDados::Erro_Limpar() {
    ErroNumero = 0;
    ErroDescricao.clear();
    // Engine errors are cleared too, so Func_Get_Error_DAO lists only the latest failure.
    errosMotor_.clear();
}

void Camada_BaseDados::Erro_Carregar(const Erro& vErro) {
    // Without an open database there are no engine errors to keep.
    Erro_Carregar(vErro,
                  BancoDados ? BancoDados->errosDoMotor() : std::vector<motor::ErroDoMotor>{});
}

void Camada_BaseDados::Erro_Carregar(const Erro& vErro,
                                     const std::vector<motor::ErroDoMotor>& vErrosMotor) {
    errosMotor_ = vErrosMotor;
    // On a server link a generic ODBC failure is replaced by the first server error, so the
    // server's own numbers, such as deadlock 1205 or unique key 2601, reach Erro_Tratar.
    if (vErro.numero == erros::kChamadaOdbcFalhou && TipoBancoDados != kTipoArquivo &&
        !errosMotor_.empty()) {
        ErroNumero = static_cast<qint32>(errosMotor_.front().numero);
        ErroDescricao = errosMotor_.front().descricao;
    } else {
        ErroNumero = static_cast<qint32>(vErro.numero);
        ErroDescricao = vErro.descricao;
    }
    EditarCampoValor.clear();
}

Tratamento Camada_BaseDados::Erro_Tratar(bool vMostrarErro, const QString& vRotinaErro,
                                         const QString& vDetalhe, bool vAtualizacao,
                                         bool vLinkDuplicado, bool vMsgMovimentacao,
                                         const QString& sSql, bool vRepetivel) {
    return Erro_Tratar(vRotinaErro, {.mostrarErro = vMostrarErro,
                                     .detalhe = vDetalhe,
                                     .atualizacao = vAtualizacao,
                                     .linkDuplicado = vLinkDuplicado,
                                     .msgMovimentacao = vMsgMovimentacao,
                                     .sql = sSql,
                                     .repetivel = vRepetivel});
}

Tratamento Camada_BaseDados::Erro_Tratar(const QString& vRotinaErro,
                                         const OpcoesTratamento& vOpcoes) {
    const bool vMostrarErro = vOpcoes.mostrarErro;
    const QString& vDetalhe = vOpcoes.detalhe;
    const bool vAtualizacao = vOpcoes.atualizacao;
    const bool vLinkDuplicado = vOpcoes.linkDuplicado;
    const bool vMsgMovimentacao = vOpcoes.msgMovimentacao;
    const bool vRepetivel = vOpcoes.repetivel;
    // The failing SQL (vOpcoes.sql) is never shown.
    const bool perdida = erros::fConexaoPerdida(ErroNumero);
    QString m = QStringLiteral("Ocorreu o erro ") + QString::number(ErroNumero) +
                (vAtualizacao ? QStringLiteral(" na ATUALIZAÇÃO da") : QStringLiteral(" na")) +
                QStringLiteral(" base de dados ");
    if (TipoBancoDados == kTipoArquivo) m += QStringLiteral("(Access).");
    if (TipoBancoDados == kTipoServidor) m += QStringLiteral("(SQL Server).");
    m += QLatin1Char(' ') + ErroDescricao;
    if (!vDetalhe.trimmed().isEmpty()) m += kCrLf + kCrLf + vDetalhe;
    // The note on redoing the operation is left out when the connection is lost, since the program
    // is then ended.
    if (!perdida && vMsgMovimentacao) {
        m += kCrLf + kCrLf +
             QStringLiteral("A movimentação não foi efetuada. Você deve refazer a operação.");
    } else {
        m += kCrLf;
        if (TipoBancoDados == kTipoServidor && perdida)
            m += QStringLiteral("Não foi possível se conectar ao SQL Server.");
    }
    if (!vRotinaErro.trimmed().isEmpty())
        m += kCrLf + QLatin1Char('(') + vRotinaErro + QLatin1Char(')');
    // The whole text passes fSemSenhas before it is kept in ErroDescricao and shown.
    m = fSemSenhas(m);
    // fExecutarRepetindo shows this stored text when it runs out of repeats.
    ErroDescricao = m;

    const auto perguntar = [&]() -> Tratamento {
        const Escolha r = amb_.interacao.mensagem(
            m + kCrLf + kCrLf +
                QStringLiteral("A movimentação não pode ser efetuada pois a base de dados está "
                               "ocupada!"),
            Icone::aviso, Botoes::repetirCancelar);
        // Only the operator's Retry repeats. Any other button cancels.
        return {r == Escolha::repetir ? kRespostaRepetir : kRespostaCancelar, false};
    };
    const auto reportar = [&]() -> Tratamento {
        if (vMostrarErro) amb_.interacao.mensagem(m, Icone::erro);
        return {kRespostaCancelar, false};
    };

    if (TipoBancoDados == kTipoArquivo) {
        // File database: a locked or busy number asks the operator, a duplicate key repeats
        // silently only when vLinkDuplicado is set, and anything else is reported.
        if (erros::fBloqueioOuOcupado(ErroNumero)) return perguntar();
        if (ErroNumero == erros::kChaveDuplicadaBanco && vLinkDuplicado)
            return {kRespostaRepetir, false};
        return reportar();
    }
    if (TipoBancoDados == kTipoServidor) {
        // Server: the same rules, plus the server's duplicate-key number. A deadlock victim
        // repeats when the SQL allows it, and a lost connection ends the program.
        if (erros::fBloqueioOuOcupado(ErroNumero)) return perguntar();
        if ((ErroNumero == erros::kChaveDuplicadaBanco ||
             ErroNumero == erros::kChaveDuplicadaUnica) &&
            vLinkDuplicado)
            return {kRespostaRepetir, false};
        if (ErroNumero == erros::kVitimaDeadlock && vRepetivel) return {kRespostaRepetir, false};
        if (perdida) {
            amb_.interacao.mensagemTitulada(
                QStringLiteral("A T E N Ç Ã O"),
                m + kCrLf + kCrLf + QStringLiteral("O programa será encerrado!"), Icone::erro);
            return {kRespostaCancelar, true};
        }
        return reportar();
    }
    // With neither database type set there is no message and no answer.
    return {kRespostaNenhuma, false};
}

bool Camada_BaseDados::fExecutarRepetindo(const std::function<Erro()>& vOperacao,
                                          const QString& vSQL, Tratamento& vTratamento,
                                          bool vMostrarErro, const QString& vRotinaErro,
                                          const QString& vDetalhe, bool vAtualizacao) {
    vTratamento = {};
    // Whether a deadlock may be repeated depends on the SQL alone, so it is decided once for all
    // attempts.
    const bool repetivel = fRepetivelAposImpasse(vSQL);
    // When attempt n fails and asks to repeat: once n reaches kTentativasRepeticao the failure is
    // reported and cancelled. Before that, the loop waits kPausaRepeticao and tries again.
    for (int tentativa = 1;; ++tentativa) {
        // Each attempt starts from a clean error state, so a success after a repeat leaves no
        // stale error behind.
        Erro_Limpar();
        const Erro erro = vOperacao();
        if (!erro) return true;
        Erro_Carregar(erro);
        vTratamento = Erro_Tratar(vRotinaErro, {.mostrarErro = vMostrarErro,
                                                .detalhe = vDetalhe,
                                                .atualizacao = vAtualizacao,
                                                .repetivel = repetivel});
        // A cancel, or an answer to end the program, is returned as Erro_Tratar gave it.
        if (vTratamento.resposta != kRespostaRepetir || vTratamento.encerrarPrograma) return false;
        if (tentativa >= kTentativasRepeticao) {
            // Out of repeats: the failure is reported, never swallowed.
            if (vMostrarErro) amb_.interacao.mensagem(ErroDescricao, Icone::erro);
            vTratamento.resposta = kRespostaCancelar;
            return false;
        }
        // The wait keeps the window handling messages between attempts.
        pEsperar(amb_, kPausaRepeticao);
    }
}

QString Camada_BaseDados::Func_Get_Error_DAO() {
    Camada_BaseDados* c = fCamadaCompartilhada();
    // Only a server link lists engine errors. A file database, or no shared instance, gives an
    // empty text.
    if (!c || c->TipoBancoDados != kTipoServidor) return {};
    QString texto;
    for (const motor::ErroDoMotor& e : c->errosMotor_)
        texto += QLatin1Char('(') + QString::number(e.numero) + QLatin1Char('-') + e.descricao +
                 QLatin1Char(')');
    if (!texto.trimmed().isEmpty()) texto.prepend(kCrLf);
    return fSemSenhas(texto);
}

// ---------------------------------------------------------------------------------------------

QString fPastaPerfil() {
    const QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    QString perfil = ambiente.value(QStringLiteral("USERPROFILE")).trimmed();
    // USERPROFILE comes first, and HOME is used when it is empty or blank.
    if (perfil.isEmpty()) perfil = ambiente.value(QStringLiteral("HOME")).trimmed();
    return perfil;
}

QString fPastaCopiaLocal(const QString& perfil, const QString& titulo, const QString& executavel) {
    const QString temp = juntarCaminho(perfil, QStringLiteral("Temp"));
    const QString sep = separadorCaminho();
    const QString exe = executavel.toUpper();
    // Checked in this order: a title containing QUIVOX goes to Tramel, the ZKT executable to ZKT,
    // and TALVO straight into Temp. Any other executable gets a folder named after it as given.
    if (titulo.toUpper().contains(QStringLiteral("QUIVOX")))
        return temp + sep + QStringLiteral("Tramel") + sep;
    if (exe == QStringLiteral("ZKT")) return temp + sep + QStringLiteral("ZKT") + sep;
    if (exe == QStringLiteral("TALVO")) return temp + sep;
    return temp + sep + executavel + sep;
}

bool fDentroDaPasta(const QString& caminho, const QString& pasta) {
    // A blank folder contains nothing.
    if (pasta.trimmed().isEmpty()) return false;
    const QString c = QDir::cleanPath(QDir(caminho).absolutePath());
    QString p = QDir::cleanPath(QDir(pasta).absolutePath());
    if (c.compare(p, Qt::CaseInsensitive) == 0) return true;
    // The trailing slash keeps "/home/ab" from counting as inside "/home/a".
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return c.startsWith(p, Qt::CaseInsensitive);
}

int fVersaoMaior(const QString& versao) {
    const QString t = versao.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t.at(n).isDigit() && t.at(n).unicode() < 128) ++n;
    // As the old engine read a number from text: no leading digits reads as 0.
    return n == 0 ? 0 : t.left(std::min<qsizetype>(n, 9)).toInt();
}

Camada_BaseDados* fCamadaCompartilhada() {
    return EstadoCamada::atual().compartilhada.get();
}

void pDefinirCamadaCompartilhada(std::unique_ptr<Camada_BaseDados> camada) {
    // Any previous shared instance is destroyed by this assignment.
    EstadoCamada::atual().compartilhada = std::move(camada);
}

void pLiberarCamadaCompartilhada() {
    EstadoCamada::atual().compartilhada.reset();
}

}  // namespace vvz
