/*
 * Sends the program's requests to the service and reduces each outcome to a bool, with a ready
 * message in all but the image download. Authorised queries build their JSON in Operacao, pass
 * through Consultar and TrocarAutorizada, and hand over the reply only once it has been accepted.
 * The reference list enters at Consultar because it has checks of its own; login and image
 * download make their exchange directly. Two per-thread flags record why the last query failed,
 * and must be read on the same thread before the next one resets them.
 */
#include "api/uApiCliente.h"

#include "ConstrucaoConfig.h"
#include "api/uEnvelope.h"
#include "api/uHttp.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Empty means the address fixed at build time. Unlike the flags below, it is shared by all
// threads.
std::string EnderecoParaTestes;

// Por thread: as janelas chamam o serviço numa thread de trabalho e leem o dado nela mesma.
thread_local bool RecusaDeSessao = false;
// Copied from the transport when an exchange fails. Login changes neither flag, and the image
// download changes only this one.
thread_local bool SemConexao = false;

const char* const TextoSessaoNaoEncontrada = "Sessão não encontrada. Faça login novamente.";
// Leitura de um membro como texto: string, número ou booleano; nulo, array e objeto não se leem.
bool LerComoTexto(const TJson& Valor, std::string& Texto) {
    if (Valor.is_null() || Valor.is_array() || Valor.is_object())
        return false;
    Texto = TextoDoValorJSON(Valor);
    return true;
}

// Recusa is the fallback text for a reply that refuses the request; Conexao is for an exchange
// that failed or a reply that could not be handled.
struct TOperacao {
    const char* Caminho;
    const char* Recusa;
    const char* Conexao;
};

const TOperacao OpReferencias{"/api/desktop/referencias.php", "Não foi possível carregar as referências.",
                              "Erro ao carregar as referências. Verifique sua conexão."};
const TOperacao OpInsumos{"/api/desktop/insumos.php", "Não foi possível consultar os insumos.",
                          "Erro ao consultar os insumos. Verifique sua conexão."};
const TOperacao OpComposicoes{"/api/desktop/composicoes.php", "Não foi possível consultar as composições.",
                              "Erro ao consultar as composições. Verifique sua conexão."};
const TOperacao OpComposicao{"/api/desktop/composicao.php", "Não foi possível consultar a composição.",
                             "Erro ao consultar a composição. Verifique sua conexão."};
const TOperacao OpExplodida{"/api/desktop/composicao_explode.php",
                            "Não foi possível consultar a composição explodida.",
                            "Erro ao consultar a composição explodida. Verifique sua conexão."};
const TOperacao OpHistorico{"/api/desktop/historico.php", "Não foi possível consultar o histórico de preços.",
                            "Erro ao consultar o histórico de preços. Verifique sua conexão."};

// Falha de troca dentro do envelope: vira o texto de conexão da operação.
struct TFalhaTroca {};

// Sessão, pedido e envelope comuns às operações autorizadas. Verdadeiro com o objeto de uma
// resposta 200; falso com Mensagem pronta (recusa, "message" do serviço ou texto de conexão).
bool TrocarAutorizada(const TOperacao& Op, const TJson& Pedido, TJson& Objeto, std::string& Mensagem) {
    // Without a token nothing is sent. RecusaDeSessao stays false here, so only the message tells
    // this case from other failures.
    if (Sessao.Token.empty()) {
        Mensagem = TextoSessaoNaoEncontrada;
        return false;
    }
    try {
        TPedidoHttp P;
        P.Url = EnderecoServico() + Op.Caminho;
        P.Corpo = Pedido.dump();
        P.TempoMs = TempoEfetivoMs(TempoConsultaMs);
        P.Cabecalhos = {"Content-Type: application/json", "Accept: application/json",
                        "Authorization: Bearer " + Sessao.Token};
        TRespostaHttp R;
        if (!ExecutarHttp(P, R)) {
            // No status was obtained, so RecusaDeSessao keeps the false set at the start of the
            // operation.
            SemConexao = R.SemConexao;
            Mensagem = Op.Conexao;
            return false;
        }
        // Recorded before the envelope is read, so a 401 stays known even if the body is
        // unreadable and LerEnvelope throws. A 403 or 500 leaves it false.
        RecusaDeSessao = R.Status == 401;
        return LerEnvelope(R.Status, R.Corpo, Op.Recusa, Op.Conexao, Objeto, Mensagem);
    } catch (...) {
        Mensagem = Op.Conexao;
        return false;
    }
}

// Executa a troca e, em 200, entrega o objeto ao chamador; Verificar roda as checagens próprias.
template <typename FVerificar>
bool Consultar(const TOperacao& Op, const TJson& Pedido, TJson& Json, std::string& Mensagem,
               FVerificar Verificar) {
    // The reply stays in this local until Verificar accepts it, so a failed check leaves the
    // caller's Json null, as it was reset.
    TJson Objeto;
    if (!TrocarAutorizada(Op, Pedido, Objeto, Mensagem))
        return false;
    try {
        if (!Verificar(Objeto, Mensagem))
            return false;
    } catch (...) {
        // Replaces anything Verificar had already written to Mensagem before throwing.
        Mensagem = Op.Conexao;
        return false;
    }
    Json = std::move(Objeto);
    return true;
}

// For operations with no checks beyond the envelope: the verifier accepts any object.
bool Consultar(const TOperacao& Op, const TJson& Pedido, TJson& Json, std::string& Mensagem) {
    return Consultar(Op, Pedido, Json, Mensagem, [](const TJson&, std::string&) { return true; });
}

// Moldura comum das operações: saídas zeradas, checagens e pedido montados por Montar (que devolve falso
// com a mensagem da checagem), a troca; qualquer exceção vira o texto de conexão da operação.
template <typename FMontar>
bool Operacao(const TOperacao& Op, TJson& Json, std::string& Mensagem, FMontar Montar) {
    // The outputs and both flags are reset before anything can fail, so no result of an earlier
    // operation survives into this one.
    Json = nullptr;
    Mensagem.clear();
    RecusaDeSessao = false;
    SemConexao = false;
    try {
        TJson Pedido = TJson::object();
        // A check that fails in Montar ends the operation before any network traffic, with its own
        // message and both flags false.
        if (!Montar(Pedido, Mensagem))
            return false;
        return Consultar(Op, Pedido, Json, Mensagem);
    } catch (...) {
        Json = nullptr;
        Mensagem = Op.Conexao;
        return false;
    }
}

// Corrects out-of-range values instead of refusing them: page 0 becomes 1, limit 0 becomes 20 and
// limit 500 becomes 100.
void LimitarPagina(int32_t& Pagina, int32_t& Limite) {
    if (Pagina < 1)
        Pagina = 1;
    if (Limite < 1)
        Limite = 20;
    if (Limite > 100)
        Limite = 100;
}

// Looks only at the first byte, so a signed text such as "-5" does not count as starting with a
// digit.
bool ComecaComDigito(const std::string& Texto) {
    return !Texto.empty() && Texto[0] >= '0' && Texto[0] <= '9';
}

} // namespace

// True only when the last query on this thread was answered with 401.
bool SessaoRecusadaNaUltimaOperacao() {
    return RecusaDeSessao;
}

bool SemConexaoNaUltimaOperacao() {
    return SemConexao;
}

std::string EnderecoServico() {
    // Evaluated for each request, so a changed test address takes effect from the next one.
    return EnderecoParaTestes.empty() ? std::string(TARVELINDARO_ENDERECO_SERVICO) : EnderecoParaTestes;
}

void DefinirEnderecoServicoParaTestes(const std::string& Endereco) {
    // An empty string goes back to the address fixed at build time.
    EnderecoParaTestes = Endereco;
}

// ---- Login ----

bool AutenticarUsuario(const std::string& Email, const std::string& Senha, std::string& Token,
                       std::string& Mensagem, std::string& DownloadUrl) {
    Token.clear();
    Mensagem.clear();
    DownloadUrl.clear();
    const char* const TextoConexao = "Erro de comunicação com o Tarvelindaro.";
    try {
        TJson Pedido = TJson::object();
        Pedido["email"] = Email;
        Pedido["senha"] = Senha;
        Pedido["versao"] = VersaoPrograma;

        TPedidoHttp P;
        P.Url = EnderecoServico() + "/api/desktop/login.php";
        P.Corpo = Pedido.dump();
        P.TempoMs = TempoEfetivoMs(TempoLoginMs);
        P.Cabecalhos = {"Content-Type: application/json", "Accept: application/json",
                        std::string("User-Agent: TarvelindaroConsulta/") + VersaoPrograma};
        TRespostaHttp R;
        // Thrown so that a transport failure takes the same exit as any other exception, where the
        // outputs are cleared and the message is set.
        if (!ExecutarHttp(P, R))
            throw TFalhaTroca{};
        return LerRespostaLogin(R.Status, R.Corpo, Token, Mensagem, DownloadUrl);
    } catch (...) {
        // LerRespostaLogin may have filled these before throwing; a failure through here must not
        // leave a usable token behind.
        Token.clear();
        DownloadUrl.clear();
        Mensagem = TextoConexao;
        return false;
    }
}

// ---- Listas ----

bool ObterReferencias(TJson& Json, std::string& Mensagem) {
    // Repeats the resets of Operacao, which this function bypasses in order to pass its own
    // verifier.
    Json = nullptr;
    Mensagem.clear();
    RecusaDeSessao = false;
    SemConexao = false;
    return Consultar(OpReferencias, TJson::object(), Json, Mensagem,
                     [](const TJson& Objeto, std::string& Msg) {
                         bool Sucesso = false;
                         auto ItSucesso = Objeto.find("success");
                         // A missing "success", one that does not read as a boolean and a plain
                         // false all count as failure, even in a 200 reply.
                         if (ItSucesso == Objeto.end() || !LerBooleanoJSON(*ItSucesso, Sucesso) || !Sucesso) {
                             auto ItMsg = Objeto.find("message");
                             // A "message" that is null, an array or an object is treated as a
                             // broken reply: the exception makes Consultar use the connection
                             // text. A missing or empty one gets the refusal text instead.
                             if (ItMsg != Objeto.end() && !LerComoTexto(*ItMsg, Msg))
                                 throw TFalhaTroca{};
                             // Uma falha nunca volta sem texto.
                             if (Msg.empty())
                                 Msg = OpReferencias.Recusa;
                             return false;
                         }
                         auto ItRefs = Objeto.find("referencias");
                         // After success the caller can rely on "referencias" being present and an
                         // array, though it may be empty.
                         if (ItRefs == Objeto.end() || !ItRefs->is_array()) {
                             Msg = "O servidor não retornou a lista de referências.";
                             return false;
                         }
                         return true;
                     });
}

bool ConsultarInsumos(const std::string& Termo, const std::string& Estado, const std::string& Regime,
                      const std::string& DataRef, int32_t Pagina, int32_t Limite, TJson& Json,
                      std::string& Mensagem, bool Detalhe) {
    return Operacao(OpInsumos, Json, Mensagem, [&](TJson& Pedido, std::string&) {
        const std::string Texto = Aparar(Termo);
        // Adjusts this function's own copies of the two parameters, captured by reference; the
        // caller's values do not change.
        LimitarPagina(Pagina, Limite);
        // O código do insumo vai como texto, do jeito que foi digitado: zeros à esquerda contam.
        int32_t Numero = 0;
        // Numero only serves to test the text and is not sent. "00123" goes as "codigo" with its
        // zeros; "cimento", a signed number or an empty term goes as "nome".
        const bool EhCodigo = ComecaComDigito(Texto) && LerInteiro32(Texto, Numero);
        Pedido[EhCodigo ? "codigo" : "nome"] = Texto;
        Pedido["estado"] = Estado;
        Pedido["pagina"] = Pagina;
        Pedido["limite"] = Limite;
        Pedido["regime"] = Regime;
        Pedido["detail"] = Detalhe;
        Pedido["data_ref"] = DataRef;
        return true;
    });
}

bool ConsultarComposicoes(const std::string& Termo, const std::string& Estado, const std::string& Regime,
                          const std::string& DataRef, int32_t Pagina, int32_t Limite, TJson& Json,
                          std::string& Mensagem) {
    return Operacao(OpComposicoes, Json, Mensagem, [&](TJson& Pedido, std::string&) {
        const std::string Texto = Aparar(Termo);
        LimitarPagina(Pagina, Limite);
        // Já o código da composição vai como número.
        if (!Texto.empty()) {
            int32_t Numero = 0;
            // A text that reads as an integer is sent as a JSON number, so leading zeros are not
            // kept. An empty term sends neither "codigo" nor "nome", unlike ConsultarInsumos.
            if (LerInteiro32(Texto, Numero))
                Pedido["codigo"] = Numero;
            else
                Pedido["nome"] = Texto;
        }
        Pedido["estado"] = Estado;
        Pedido["pagina"] = Pagina;
        Pedido["limite"] = Limite;
        Pedido["regime"] = Regime;
        Pedido["data_ref"] = DataRef;
        return true;
    });
}

bool ConsultarInsumo(const std::string& Codigo, const std::string& Estado, const std::string& DataRef,
                     TJson& Json, std::string& Mensagem) {
    // A list query cut down to page 1 with one item, with details and RegimeTodos. The choice of
    // key still applies: a code that does not start with a digit is searched as a name.
    return ConsultarInsumos(Codigo, Estado, RegimeTodos, DataRef, 1, 1, Json, Mensagem, true);
}

// ---- Itens ----

bool ConsultarComposicao(const std::string& Codigo, const std::string& Estado, const std::string& Regime,
                         const std::string& DataRef, TJson& Json, std::string& Mensagem) {
    return Operacao(OpComposicao, Json, Mensagem, [&](TJson& Pedido, std::string& Msg) {
        const std::string Cod = Aparar(Codigo);
        // Tested after trimming, so a code made only of spaces is refused without a request.
        if (Cod.empty()) {
            Msg = "Código da composição não informado.";
            return false;
        }
        // Sent as text, whereas the list query sends a composition code as a number. Regime also
        // goes as received, without the check made for the exploded composition.
        Pedido["codigo"] = Cod;
        Pedido["estado"] = Estado;
        Pedido["regime"] = Regime;
        Pedido["data_ref"] = DataRef;
        return true;
    });
}

bool ConsultarComposicaoExplodida(const std::string& Codigo, const std::string& Estado,
                                  const std::string& Regime, const std::string& DataRef, TJson& Json,
                                  std::string& Mensagem) {
    return Operacao(OpExplodida, Json, Mensagem, [&](TJson& Pedido, std::string& Msg) {
        const std::string Cod = Aparar(Codigo);
        if (Cod.empty()) {
            Msg = "Código da composição não informado.";
            return false;
        }
        std::string RegimeNormalizado;
        // Letter case is ignored on input, but the constant's own spelling is what gets sent. Any
        // regime other than these two stops here.
        if (IgualSemCaixa(Regime, RegimeNaoDesonerado))
            RegimeNormalizado = RegimeNaoDesonerado;
        else if (IgualSemCaixa(Regime, RegimeDesonerado))
            RegimeNormalizado = RegimeDesonerado;
        else {
            Msg = "Regime de preços inválido para a composição explodida.";
            return false;
        }
        Pedido["codigo"] = Cod;
        Pedido["estado"] = Estado;
        Pedido["regime"] = RegimeNormalizado;
        Pedido["data_ref"] = DataRef;
        return true;
    });
}

bool ConsultarHistorico(const std::string& Codigo, const std::string& Estado, const std::string& Tipo,
                        const std::string& Periodo, TJson& Json, std::string& Mensagem) {
    return Operacao(OpHistorico, Json, Mensagem, [&](TJson& Pedido, std::string& Msg) {
        const std::string Cod = Aparar(Codigo);
        if (Cod.empty()) {
            Msg = "Código do insumo não informado.";
            return false;
        }
        if (!IgualSemCaixa(Tipo, "insumo") && !IgualSemCaixa(Tipo, "composicao")) {
            Msg = "Tipo de item inválido.";
            return false;
        }
        static const char* const Periodos[] = {"1m", "2m", "3m", "6m", "1y", "2y"};
        // The period must match exactly, so "1Y" is refused, while the item type above is accepted
        // in any letter case.
        if (std::none_of(std::begin(Periodos), std::end(Periodos),
                         [&](const char* P) { return Periodo == P; })) {
            Msg = "Período de consulta inválido.";
            return false;
        }
        Pedido["codigo"] = Cod;
        Pedido["estado"] = Estado;
        // Lowercased because the check ignored case: "Insumo" is sent as "insumo".
        Pedido["item"] = MinusculasAscii(Tipo);
        Pedido["periodo"] = Periodo;
        return true;
    });
}

// ---- Imagem do insumo ----

namespace {

// O código vira um único segmento de caminho: só letras, dígitos, "-", "_" e "~" vão como estão.
// Até o ponto é codificado, para que ".." não suba de pasta nem no cliente nem no servidor.
std::string CodificarSegmento(const std::string& Texto) {
    static const char* const Hex = "0123456789ABCDEF";
    std::string Saida;
    // Read as unsigned char so that bytes above 127, as in accented UTF-8 letters, give a table
    // index from 0 to 15 rather than a negative one.
    for (unsigned char C : Texto) {
        const bool Livre = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') ||
                           C == '-' || C == '_' || C == '~';
        if (Livre) {
            Saida += static_cast<char>(C);
        } else {
            Saida += '%';
            // High half first, then low: a dot is 0x2E, so "a.b" becomes "a%2Eb", and a slash
            // becomes "%2F" instead of opening a new path segment.
            Saida += Hex[C >> 4];
            Saida += Hex[C & 0x0F];
        }
    }
    return Saida;
}

} // namespace

// Needs no session and sends no token. It returns no message, so the caller learns the reason only
// through SemConexaoNaUltimaOperacao.
bool BaixarImagemInsumo(const std::string& Codigo, std::string& Bytes) {
    Bytes.clear();
    SemConexao = false;
    try {
        TPedidoHttp P;
        P.Post = false;
        P.Url = EnderecoServico() + "/img/" + CodificarSegmento(Aparar(Codigo)) + ".jpg";
        P.TempoMs = TempoEfetivoMs(TempoImagemMs);
        P.SeguirRedirecionamentos = true;
        TRespostaHttp R;
        if (!ExecutarHttp(P, R)) {
            SemConexao = R.SemConexao;
            return false;
        }
        // A 404 ends here with SemConexao still false, which separates a missing picture from a
        // lost connection. The body of such a reply never reaches Bytes.
        if (R.Status != 200)
            return false;
        Bytes = std::move(R.Corpo);
        return true;
    } catch (...) {
        Bytes.clear();
        return false;
    }
}
