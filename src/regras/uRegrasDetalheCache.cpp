/*
 * Links detail queries to the local cache. A key is built for the query, ExecutarConsulta or
 * ExecutarFoto runs the call and records its outcome, and GuardarOuRecuperar then either stores
 * the good response or replaces a connection failure with the stored one. The same well-formedness
 * test can guard both directions, so what is refused for storing is also refused for showing.
 * RespostaGuardadaValida is a separate path that reads the cache before any call and honours its
 * validity period.
 */
#include "regras/uRegrasDetalheCache.h"

#include "api/uApiCliente.h"

TChaveResposta ChaveInsumo(const std::string& Codigo, const std::string& Estado, const std::string& DataRef) {
    return {OperacaoInsumo, Aparar(Codigo), Estado, "", DataRef, ""};
}

TChaveResposta ChaveFoto(const std::string& Codigo) {
    return {OperacaoFoto, Aparar(Codigo), "", "", "", ""};
}

TChaveResposta ChaveComposicao(const std::string& Codigo, const std::string& Estado,
                               const std::string& DataRef) {
    // A composição é sempre pedida com "TODOS": uma resposta serve a todos os regimes.
    return {OperacaoComposicao, Aparar(Codigo), Estado, RegimeTodos, DataRef, ""};
}

TChaveResposta ChaveExplodida(const std::string& Codigo, const std::string& Estado, const std::string& Regime,
                              const std::string& DataRef) {
    return {OperacaoExplodida, Aparar(Codigo), Estado, Regime, DataRef, ""};
}

TChaveResposta ChaveHistorico(const std::string& Tipo, const std::string& Codigo, const std::string& Estado,
                              const std::string& Periodo) {
    // Any type other than "composicao" gets the input history key.
    const bool Composicao = IgualSemCaixa(Tipo, "composicao");
    return {Composicao ? OperacaoHistoricoComposicao : OperacaoHistoricoInsumo,
            Aparar(Codigo),
            Estado,
            "",
            "",
            Periodo};
}

namespace {

bool TemArray(const TJson& Json, const char* Membro) {
    const auto It = Json.find(Membro);
    return It != Json.end() && It->is_array();
}

} // namespace

bool InsumoBemFormado(const TJson& Json) {
    // The order matters: operator[] on a const JSON object requires the key to exist, and TemArray
    // has just established that.
    return Json.is_object() && TemArray(Json, "dados") && !Json["dados"].empty();
}

bool HistoricoBemFormado(const TJson& Json) {
    return Json.is_object() && TemArray(Json, "historico");
}

bool ExplodidaBemFormada(const TJson& Json) {
    return Json.is_object() && TemArray(Json, "insumos");
}

void ExecutarConsulta(TRespostaDetalhe& Resposta, const std::function<bool(TJson&, std::string&)>& Operacao) {
    // Starts from a fresh value so that flags, bytes or text from an earlier use can't survive
    // into this outcome.
    Resposta = TRespostaDetalhe{};
    Resposta.Sucesso = Operacao(Resposta.Json, Resposta.Mensagem);
    // These two queries describe the last operation, so no other API call may come between it and
    // them.
    Resposta.SessaoRecusada = SessaoRecusadaNaUltimaOperacao();
    Resposta.SemConexao = !Resposta.Sucesso && SemConexaoNaUltimaOperacao();
}

void ExecutarFoto(TRespostaDetalhe& Resposta, const std::string& Codigo) {
    Resposta = TRespostaDetalhe{};
    Resposta.Sucesso = BaixarImagemInsumo(Codigo, Resposta.Bytes);
    Resposta.SemConexao = !Resposta.Sucesso && SemConexaoNaUltimaOperacao();
}

void GuardarRespostaBoa(const TChaveResposta& Chave, const TJson& Json,
                        const TRespostaBemFormada& BemFormada) {
    if (!Json.is_object() || (BemFormada && !BemFormada(Json)))
        return;
    std::string Mensagem;
    // The replace handler swaps invalid UTF-8 for a substitute character; the default handler
    // would throw.
    GravarResposta(Chave, Json.dump(-1, ' ', false, TJson::error_handler_t::replace), Mensagem);
}

TGuardada LerGuardada(const TChaveResposta& Chave) {
    TGuardada G;
    std::string Texto;
    G.Tem = LerResposta(Chave, Texto, G.GuardadaEm);
    if (!G.Tem)
        return G;
    // Photos are raw bytes and must not be parsed. For the rest, parsing without exceptions yields
    // a discarded value on bad text, which later fails is_object().
    if (Chave.Operacao == OperacaoFoto)
        G.Bytes = std::move(Texto);
    else
        G.Json = TJson::parse(Texto, nullptr, false);
    return G;
}

void GuardarOuRecuperar(const TChaveResposta& Chave, TRespostaDetalhe& Resposta,
                        const TRespostaBemFormada& BemFormada, TGuardada* Antecipada) {
    const bool Foto = Chave.Operacao == OperacaoFoto;
    std::string Mensagem;
    if (Resposta.Sucesso) {
        if (Foto) {
            if (!Resposta.Bytes.empty())
                GravarResposta(Chave, Resposta.Bytes, Mensagem);
        } else {
            GuardarRespostaBoa(Chave, Resposta.Json, BemFormada);
        }
        return;
    }
    if (!Resposta.SemConexao || Resposta.SessaoRecusada)
        return;
    // Moving empties the caller's copy, so an Antecipada serves a single call.
    TGuardada Guardada = Antecipada ? std::move(*Antecipada) : LerGuardada(Chave);
    if (!Guardada.Tem)
        return;
    if (Foto) {
        Resposta.Bytes = std::move(Guardada.Bytes);
    } else {
        // Leaving here keeps the original failure and its message intact, because the success
        // fields are only set once the stored content has been accepted.
        if (!Guardada.Json.is_object() || (BemFormada && !BemFormada(Guardada.Json)))
            return;
        Resposta.Json = std::move(Guardada.Json);
    }
    Resposta.Sucesso = true;
    Resposta.DoCache = true;
    Resposta.Mensagem.clear();
    Resposta.GuardadaEm = std::move(Guardada.GuardadaEm);
}

bool RespostaGuardadaValida(const TChaveResposta& Chave, TJson& Json) {
    Json = nullptr;
    std::string Guardada;
    if (!LerRespostaValida(Chave, ValidadeCacheHoras(), Guardada))
        return false;
    // Parsed into a local first, so on failure the caller is left with null and not a discarded
    // value.
    TJson Lida = TJson::parse(Guardada, nullptr, false);
    if (!Lida.is_object())
        return false;
    Json = std::move(Lida);
    return true;
}
