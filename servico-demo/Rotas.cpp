/*
 * Serves a price catalogue over HTTP: login, searches, composition details, price history, item
 * pictures and a few fixed pages. RegistrarRotas wraps each API handler so that a request passes
 * the token check, the JSON body check and then a TRotas method, whose result becomes the answer.
 * Readers of body members abort through Recusar, and the wrapper turns that exception into a
 * status and message. State and month travel as indexes into the catalogue lists. Requests share
 * the session store and the picture cache, each guarded by a mutex.
 */
#include "Rotas.h"

#include "app/uDominio.h"
#include "fotos/Jpeg.h"

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

using TJson = nlohmann::ordered_json;

namespace {

// Set by the pre-routing handler and consumed by the logger, both of which run on the thread that
// serves the request.
thread_local std::chrono::steady_clock::time_point InicioRequisicao;

// ---- Erros de requisição: viram status e "message" ----

struct TErroRequisicao {
    int Status;
    std::string Mensagem;
};

// Being noreturn, it lets the readers below end in a refusal without a dummy return value.
[[noreturn]] void Recusar(int Status, std::string Mensagem) {
    throw TErroRequisicao{Status, std::move(Mensagem)};
}

// Returns the 32 raw bytes of the digest, not hexadecimal text, so the result may contain zeros
// and must be handled by length.
std::string Resumo(std::string_view Texto) {
    unsigned char Md[EVP_MAX_MD_SIZE];
    unsigned int Tamanho = 0;
    if (EVP_Digest(Texto.data(), Texto.size(), Md, &Tamanho, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("falha no resumo SHA-256");
    return std::string(reinterpret_cast<char*>(Md), Tamanho);
}

// Changes ASCII letters only; the bytes of accented UTF-8 letters pass through untouched, whatever
// the locale.
std::string Minusculas(std::string_view T) {
    std::string R(T);
    for (char& C : R)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
    return R;
}

std::string Maiusculas(std::string_view T) {
    std::string R(T);
    for (char& C : R)
        if (C >= 'a' && C <= 'z')
            C = static_cast<char>(C - 'a' + 'A');
    return R;
}

// ---- Leitura dos membros do corpo ----

TJson LerCorpo(const httplib::Request& Req) {
    TJson J = TJson::parse(Req.body, nullptr, false);
    if (J.is_discarded() || !J.is_object())
        Recusar(400, "O corpo da requisição deve ser um objeto JSON.");
    return J;
}

// A null member counts as missing. The reference points into O and is valid only while O lives.
const TJson& Membro(const TJson& O, const char* Nome) {
    auto It = O.find(Nome);
    if (It == O.end() || It->is_null())
        Recusar(400, std::string("Membro obrigatório ausente: \"") + Nome + "\".");
    return *It;
}

std::string Texto(const TJson& O, const char* Nome) {
    const TJson& V = Membro(O, Nome);
    if (!V.is_string())
        Recusar(400, std::string("O membro \"") + Nome + "\" deve ser texto.");
    return V.get<std::string>();
}

// Accepts only numbers the parser stored as integers: 20 passes, while 20.0 and the text "20" are
// refused.
int64_t Inteiro(const TJson& O, const char* Nome) {
    const TJson& V = Membro(O, Nome);
    if (V.is_number_integer())
        return V.get<int64_t>();
    if (V.is_number_unsigned())
        return static_cast<int64_t>(std::min<uint64_t>(V.get<uint64_t>(), INT64_MAX));
    Recusar(400, std::string("O membro \"") + Nome + "\" deve ser um número inteiro.");
}

// Strict about the type: 1 and "true" are refused.
bool Booleano(const TJson& O, const char* Nome) {
    const TJson& V = Membro(O, Nome);
    if (!V.is_boolean())
        Recusar(400, std::string("O membro \"") + Nome + "\" deve ser verdadeiro ou falso.");
    return V.get<bool>();
}

// Trims and ignores case, so " sp " is looked up as SP. The result is the position in UFs(), which
// the catalogue calls take.
std::size_t LerUF(const TJson& O) {
    std::string UF = Maiusculas(Aparar(Texto(O, "estado")));
    auto P = PosicaoUF(UF);
    if (!P)
        Recusar(400, "Estado inválido: \"" + Texto(O, "estado") + "\".");
    return *P;
}

// The member must be present even when its text is empty. Months are ordered from oldest to
// newest, so the last index is the newest one.
std::size_t LerMes(const TJson& O, const TFonteCatalogo& C) {
    std::string Data = Aparar(Texto(O, "data_ref"));
    if (Data.empty())
        return C.Meses().size() - 1; // vazio: o mês mais novo
    // Aceita também "aaaa-mm-01 00:00:00": só os dez primeiros caracteres contam.
    auto P = C.PosicaoMes(std::string_view(Data).substr(0, 10));
    if (!P) {
        // Separates a badly written reference (400) from a well-formed one with no prices (404).
        // Only the length, the two hyphens and the year digits are checked, so aaaa/mm/01 fails
        // here.
        bool Formato = Data.size() >= 10 && Data[4] == '-' && Data[7] == '-' &&
                       std::all_of(Data.begin(), Data.begin() + 4, ::isdigit);
        if (!Formato)
            Recusar(400, "Referência inválida: \"" + Data + "\". Use o formato aaaa-mm-01.");
        Recusar(404, "Não há preços para a referência " + Data + ".");
    }
    return *P;
}

enum class TRegime { Desonerado, NaoDesonerado, SemEncargos, Todos };

// Ignores case and outer spaces, but the error message quotes the text as it was received.
TRegime LerRegime(const TJson& O) {
    std::string R = Maiusculas(Aparar(Texto(O, "regime")));
    if (R == "DESONERADO")
        return TRegime::Desonerado;
    if (R == "NAO_DESONERADO")
        return TRegime::NaoDesonerado;
    if (R == "SEM_ENCARGOS")
        return TRegime::SemEncargos;
    if (R == "TODOS")
        return TRegime::Todos;
    Recusar(400, "Regime inválido: \"" + Texto(O, "regime") +
                     "\". Use DESONERADO, NAO_DESONERADO, SEM_ENCARGOS ou TODOS.");
}

const char* TextoRegime(TRegime R) {
    switch (R) {
    case TRegime::Desonerado:
        return "DESONERADO";
    case TRegime::NaoDesonerado:
        return "NAO_DESONERADO";
    case TRegime::SemEncargos:
        return "SEM_ENCARGOS";
    case TRegime::Todos:
        return "TODOS";
    }
    return "TODOS";
}

// Preço ausente na planilha sai como nulo.
TJson Valor(const std::optional<double>& V) {
    return V ? TJson(*V) : TJson(nullptr);
}

// A regime that was not requested leaves its key out, while a requested one without a price
// appears as null; clients can tell the two cases apart.
void PorRegime(TJson& O, TRegime R, const TPrecosItem& P) {
    if (R == TRegime::Todos || R == TRegime::Desonerado)
        O["preco_desonerado"] = Valor(P.Desonerado);
    if (R == TRegime::Todos || R == TRegime::NaoDesonerado)
        O["preco_naodesonerado"] = Valor(P.NaoDesonerado);
    if (R == TRegime::Todos || R == TRegime::SemEncargos)
        O["preco_semencargos"] = Valor(P.SemEncargos);
}

// There are only two labour percentages, so SEM_ENCARGOS adds no key at all.
void MaoObraPorRegime(TJson& O, TRegime R, const TMaoObraItem& M) {
    if (R == TRegime::Todos || R == TRegime::Desonerado)
        O["percentual_mao_obra_desonerado"] = Valor(M.Desonerado);
    if (R == TRegime::Todos || R == TRegime::NaoDesonerado)
        O["percentual_mao_obra_naodesonerado"] = Valor(M.NaoDesonerado);
}

// Código de composição: número inteiro ou texto de dígitos (a janela de detalhe manda texto).
int64_t LerCodigoComposicao(const TJson& O) {
    const TJson& V = Membro(O, "codigo");
    if (V.is_number_integer() || V.is_number_unsigned())
        return Inteiro(O, "codigo");
    if (V.is_string()) {
        std::string T = Aparar(V.get<std::string>());
        if (!T.empty() && T.size() <= 12 && std::all_of(T.begin(), T.end(), ::isdigit))
            return std::stoll(T);
        Recusar(400, "Código de composição inválido: \"" + V.get<std::string>() + "\".");
    }
    Recusar(400, "O membro \"codigo\" deve ser um número inteiro.");
}

// ---- Paginação ----

struct TPagina {
    int64_t Pagina = 1;
    int64_t Limite = 20;
    std::size_t Inicio = 0;
    std::size_t Fim = 0;
    int64_t TotalPaginas = 0;
};

// With 45 results and a limit of 20 there are (45 + 19) / 20 = 3 pages; page 3 covers 40 to 45 and
// page 4 is empty. A page below 1 becomes 1, a limit below 1 becomes 20 and one above 100 becomes
// 100.
TPagina Paginar(const TJson& O, std::size_t Total) {
    TPagina P;
    P.Pagina = std::max<int64_t>(1, Inteiro(O, "pagina"));
    int64_t L = Inteiro(O, "limite");
    P.Limite = L < 1 ? 20 : std::min<int64_t>(L, 100);
    P.TotalPaginas = static_cast<int64_t>((Total + static_cast<std::size_t>(P.Limite) - 1) /
                                          static_cast<std::size_t>(P.Limite));
    // Testing the page before multiplying also keeps a huge page number from overflowing the start
    // position.
    if (P.Pagina <= P.TotalPaginas) {
        P.Inicio = static_cast<std::size_t>((P.Pagina - 1) * P.Limite);
        P.Fim = std::min(Total, P.Inicio + static_cast<std::size_t>(P.Limite));
    }
    return P;
}

TJson EnvelopePagina(const TPagina& P, std::size_t Total, const std::string& UF, const std::string& Mes,
                     TRegime R) {
    TJson J;
    J["success"] = true;
    J["estado"] = UF;
    J["data_referencia"] = Mes;
    J["regime"] = TextoRegime(R);
    J["pagina"] = P.Pagina;
    J["limite"] = P.Limite;
    J["total_paginas"] = P.TotalPaginas;
    J["total_resultados"] = Total;
    // Starts as an array so that a search without results gives [] instead of a missing or null
    // member.
    J["dados"] = TJson::array();
    return J;
}

// ---- Manipuladores ----

class TRotas {
public:
    TRotas(const TFonteCatalogo& C, TSessoes& S, const TConfiguracaoServico& Cfg)
        : FCat(C), FSessoes(S), FCfg(Cfg) {}

    // Refusals here return their own JSON and set Status instead of calling Recusar, because the
    // version answer also carries a download address.
    TJson Login(const TJson& O, int& Status) const {
        std::string Email = Texto(O, "email"), Senha = Texto(O, "senha"), Versao = Texto(O, "versao");
        int Comparacao = 0;
        // Checked before the credentials, so an outdated client gets 403 even with the right
        // password. A version that cannot be parsed is treated the same way.
        if (!CompararVersoes(Versao, FCfg.VersaoMinima, Comparacao) || Comparacao < 0) {
            Status = 403;
            return {{"success", false},
                    {"message", "Esta versão do Tarvelindaro Consulta (" + Versao +
                                    ") não é mais aceita. Baixe e instale a versão " + FCfg.VersaoMinima +
                                    " ou mais nova."},
                    {"download_url",
                     "https://" + FCfg.Endereco + ":" + std::to_string(FCfg.Porta) + "/download.php"}};
        }
        // Resumos de tamanho fixo: a comparação em tempo constante não revela nem o tamanho da senha.
        bool EmailOk = Minusculas(Aparar(Email)) == Minusculas(FCfg.Email);
        // Computed even when the e-mail is wrong. The temporary digests live until the end of the
        // whole expression, so both pointers remain valid during the comparison; 32 is the size of
        // a SHA-256 digest.
        bool SenhaOk = CRYPTO_memcmp(Resumo(Senha).data(), Resumo(FCfg.Senha).data(), 32) == 0;
        if (!EmailOk || !SenhaOk) {
            Status = 401;
            return {{"success", false}, {"message", "E-mail ou senha inválidos."}};
        }
        return {{"success", true},
                {"message", "Login efetuado com sucesso."},
                {"token", FSessoes.NovoToken()},
                {"email", FCfg.Email},
                {"nome", "Usuário de demonstração"}};
    }

    // Walks the list backwards because the catalogue keeps the oldest month first and the answer
    // shows the newest first.
    TJson Referencias(const TJson&) const {
        TJson Lista = TJson::array();
        for (auto It = FCat.Meses().rbegin(); It != FCat.Meses().rend(); ++It)
            Lista.push_back(*It);
        return {{"success", true}, {"referencias", std::move(Lista)}};
    }

    // Selects indexes first, then builds rows only for the requested page.
    TJson Insumos(const TJson& O) const {
        const bool PorCodigo = O.contains("codigo"), PorNome = O.contains("nome");
        // Equal flags mean both members or neither. Presence alone counts here; a null value is
        // refused later, when the member is read.
        if (PorCodigo == PorNome)
            Recusar(400, "Informe um, e só um, dos membros \"codigo\" ou \"nome\".");
        const std::size_t Uf = LerUF(O), Mes = LerMes(O, FCat);
        const TRegime Regime = LerRegime(O);
        const bool Detalhe = Booleano(O, "detail");
        std::vector<std::size_t> Achados;
        if (PorCodigo) {
            // O código do insumo é texto: "00370" e "370" são códigos diferentes.
            auto I = FCat.InsumoPorCodigo(Aparar(Texto(O, "codigo")));
            // An item without prices for this state and month gives an empty page with success,
            // not a 404.
            if (I && FCat.PrecoInsumo(*I, Uf, Mes))
                Achados.push_back(*I);
        } else {
            Achados = FCat.InsumosPorNome(NormalizarBusca(Aparar(Texto(O, "nome"))), Mes);
        }
        const TPagina P = Paginar(O, Achados.size());
        const std::string& UF = UFs()[Uf];
        TJson J = EnvelopePagina(P, Achados.size(), UF, FCat.Meses()[Mes], Regime);
        for (std::size_t K = P.Inicio; K < P.Fim; ++K)
            J["dados"].push_back(LinhaInsumo(Achados[K], Uf, Mes, Regime, Detalhe));
        return J;
    }

    // Unlike Insumos, both members are optional: codigo wins when both are sent, and with neither
    // an empty search text goes to the catalogue.
    TJson Composicoes(const TJson& O) const {
        const std::size_t Uf = LerUF(O), Mes = LerMes(O, FCat);
        const TRegime Regime = LerRegime(O);
        std::vector<std::size_t> Achados;
        if (O.contains("codigo")) {
            auto C = FCat.ComposicaoPorCodigo(LerCodigoComposicao(O));
            if (C && FCat.PrecoComposicao(*C, Uf, Mes))
                Achados.push_back(*C);
        } else {
            const std::string Busca =
                O.contains("nome") ? NormalizarBusca(Aparar(Texto(O, "nome"))) : std::string();
            Achados = FCat.ComposicoesPorNome(Busca, Mes);
        }
        const TPagina P = Paginar(O, Achados.size());
        TJson J = EnvelopePagina(P, Achados.size(), UFs()[Uf], FCat.Meses()[Mes], Regime);
        for (std::size_t K = P.Inicio; K < P.Fim; ++K)
            J["dados"].push_back(CabecalhoComposicao(Achados[K], Uf, Mes, Regime));
        return J;
    }

    // The code is resolved first, so an unknown composition answers 404 even if the state or month
    // is also wrong.
    TJson Composicao(const TJson& O) const {
        const std::size_t C = AcharComposicao(O);
        const std::size_t Uf = LerUF(O), Mes = LerMes(O, FCat);
        const TRegime Regime = LerRegime(O);
        ExigirNoMes(C, Uf, Mes, O);
        TJson J = {{"success", true}};
        // The same header fields as in the list route are merged after success, so both routes
        // describe a composition identically.
        J.update(CabecalhoComposicao(C, Uf, Mes, Regime));
        J["estado"] = UFs()[Uf];
        TJson Itens = TJson::array();
        for (const auto& Item : FCat.Itens(C, Uf, Mes)) {
            TJson L;
            L["tipo"] = Item.EhComposicao ? "COMPOSICAO" : "INSUMO";
            // The kind of item decides which field supplies the code; tipo tells the client how to
            // read it.
            if (Item.EhComposicao)
                L["codigo"] = Item.CodigoComposicao;
            else
                L["codigo"] = Item.CodigoInsumo;
            L["nome"] = Item.Nome;
            L["unidade"] = Item.Unidade;
            L["quantidade"] = Item.Quantidade;
            PorRegime(L, Regime, Item.Precos);
            Itens.push_back(std::move(L));
        }
        J["itens"] = std::move(Itens);
        return J;
    }

    TJson Explodida(const TJson& O) const {
        const std::size_t C = AcharComposicao(O);
        const std::size_t Uf = LerUF(O), Mes = LerMes(O, FCat);
        const TRegime Regime = LerRegime(O);
        ExigirNoMes(C, Uf, Mes, O);
        if (Regime == TRegime::Todos)
            Recusar(400,
                    "A composição explodida pede um regime só: DESONERADO, NAO_DESONERADO ou SEM_ENCARGOS.");
        auto Preco = [&](const TPrecosItem& P) {
            return Regime == TRegime::Desonerado      ? P.Desonerado
                   : Regime == TRegime::NaoDesonerado ? P.NaoDesonerado
                                                      : P.SemEncargos;
        };
        const TDadosComposicao Comp = FCat.Composicao(C, Uf, Mes);
        TJson Lista = TJson::array();
        double SomaLinhas = 0;
        for (const auto& I : FCat.Explodida(C, Uf, Mes)) {
            const std::optional<double> Unitario = Preco(I.Precos);
            // Adds the same rounded amount that the row shows, so the sum agrees with the visible
            // rows. A row without a price adds nothing and shows null in both price members.
            if (Unitario)
                SomaLinhas += Centavos(I.Quantidade * *Unitario);
            Lista.push_back(
                {{"tipo", "INSUMO"},
                 {"codigo", I.Codigo},
                 {"nome", I.Nome},
                 {"unidade", I.Unidade},
                 {"tipo_insumo", I.TipoInsumo},
                 {"quantidade", I.Quantidade},
                 {"preco_unitario", Valor(Unitario)},
                 {"valor_total", Unitario ? TJson(Centavos(I.Quantidade * *Unitario)) : TJson(nullptr)}});
        }
        return {{"success", true},
                {"codigo", Comp.Codigo},
                {"nome", Comp.Nome},
                {"unidade", Comp.Unidade},
                {"estado", UFs()[Uf]},
                {"data_referencia", FCat.Meses()[Mes]},
                {"regime", TextoRegime(Regime)},
                {"insumos", std::move(Lista)},
                // O total é o preço da composição no regime, o mesmo número da consulta da composição; ou,
                // na fonte que pede, a soma das linhas mostradas (sem as que não têm preço).
                {"valor_total",
                 FCat.TotalExplodidaSomaLinhas() ? TJson(Centavos(SomaLinhas)) : Valor(Preco(Comp.Precos))}};
    }

    // Here codigo must be text even for compositions, since Texto reads it first;
    // LerCodigoComposicao then requires it to be digits.
    TJson Historico(const TJson& O) const {
        const std::string Codigo = Aparar(Texto(O, "codigo"));
        const std::size_t Uf = LerUF(O);
        const std::string Item = Minusculas(Aparar(Texto(O, "item")));
        const std::string Periodo = Texto(O, "periodo");
        // Number of catalogue months for each accepted period; the keys match exactly, so "1Y" is
        // refused.
        static const std::map<std::string, std::size_t, std::less<>> Meses = {
            {"1m", 1}, {"2m", 2}, {"3m", 3}, {"6m", 6}, {"1y", 12}, {"2y", 24}};
        auto Quantos = Meses.find(Periodo);
        if (Item != "insumo" && Item != "composicao")
            Recusar(400, "Tipo de item inválido: use \"insumo\" ou \"composicao\".");
        if (Quantos == Meses.end())
            Recusar(400, "Período inválido: use 1m, 2m, 3m, 6m, 1y ou 2y.");
        // Hides the difference between the two kinds of item, so the loop below is written once.
        std::function<std::optional<TPrecosItem>(std::size_t)> PrecoNoMes;
        if (Item == "insumo") {
            auto I = FCat.InsumoPorCodigo(Codigo);
            if (!I)
                Recusar(404, "Insumo não encontrado: " + Codigo + ".");
            PrecoNoMes = [&, I = *I](std::size_t Mes) { return FCat.PrecoInsumo(I, Uf, Mes); };
        } else {
            auto C = FCat.ComposicaoPorCodigo(LerCodigoComposicao(O));
            if (!C)
                Recusar(404, "Composição não encontrada: " + Codigo + ".");
            PrecoNoMes = [&, C = *C](std::size_t Mes) { return FCat.PrecoComposicao(C, Uf, Mes); };
        }
        // Preços do histórico como texto numérico com ponto: é a forma que todo leitor de histórico aceita.
        auto ComoTexto = [](const std::optional<double>& V) {
            if (!V)
                return TJson(nullptr);
            char B[32];
            std::snprintf(B, sizeof B, "%.2f", *V);
            return TJson(std::string(B));
        };
        const std::size_t Total = FCat.Meses().size();
        // Limits the period to what the catalogue has, so Total - N cannot wrap below zero: with
        // 10 months, 2y starts at index 0; with 30, 1y covers 18 to 29.
        const std::size_t N = std::min(Quantos->second, Total);
        TJson Pontos = TJson::array();
        for (std::size_t Mes = Total - N; Mes < Total; ++Mes) { // do mais antigo ao mais novo
            // Um mês em que o item não estava no catálogo não vira ponto.
            const std::optional<TPrecosItem> Talvez = PrecoNoMes(Mes);
            if (!Talvez)
                continue;
            const TPrecosItem& P = *Talvez;
            Pontos.push_back({{"data", FCat.Meses()[Mes]},
                              {"preco_desonerado", ComoTexto(P.Desonerado)},
                              {"preco_naodesonerado", ComoTexto(P.NaoDesonerado)},
                              {"preco_semencargos", ComoTexto(P.SemEncargos)}});
        }
        return {{"success", true},     {"codigo", Codigo},   {"item", Item},
                {"estado", UFs()[Uf]}, {"periodo", Periodo}, {"historico", std::move(Pontos)}};
    }

    // Nula quando o insumo não existe ou não tem foto.
    const std::string* Imagem(const std::string& Codigo) {
        const std::optional<TFotoInsumo> Foto = FCat.Foto(Codigo);
        if (!Foto)
            return nullptr;
        // Held while drawing and encoding too, so simultaneous first requests for one picture
        // produce it once; the others wait and find it ready.
        std::lock_guard<std::mutex> G(FTravaImagens);
        auto It = FImagens.find(Foto->Chave);
        if (It == FImagens.end())
            It = FImagens.emplace(Foto->Chave, CodificarJpeg(DesenharFotoInsumo(Foto->Semente, Foto->Tipo)))
                     .first;
        return &It->second;
    }

private:
    // Turns the code in the body into a catalogue index, or ends the request with 404.
    std::size_t AcharComposicao(const TJson& O) const {
        int64_t Codigo = LerCodigoComposicao(O);
        auto C = FCat.ComposicaoPorCodigo(Codigo);
        if (!C)
            Recusar(404, "Composição não encontrada: " + std::to_string(Codigo) + ".");
        return *C;
    }

    // A composição existe no catálogo, mas pode faltar no mês pedido.
    void ExigirNoMes(std::size_t C, std::size_t Uf, std::size_t Mes, const TJson& O) const {
        if (!FCat.PrecoComposicao(C, Uf, Mes))
            Recusar(404, "Composição não encontrada: " + std::to_string(LerCodigoComposicao(O)) + ".");
    }

    // Detalhe adds descriptive fields and the change from the previous month, at the cost of one
    // more price lookup.
    TJson LinhaInsumo(std::size_t Indice, std::size_t Uf, std::size_t Mes, TRegime Regime,
                      bool Detalhe) const {
        const TDadosInsumo I = FCat.Insumo(Indice, Uf, Mes);
        const TPrecosItem& P = I.Precos;
        TJson L = {{"codigo", I.Codigo}, {"nome", I.Nome}, {"unidade", I.Unidade}, {"tipo", I.Tipo}};
        PorRegime(L, Regime, P);
        L["data_referencia"] = FCat.Meses()[Mes];
        if (!Detalhe)
            return L;
        L["familia"] = I.Familia;
        L["representativo"] = I.Representativo;
        L["descricao_detalhada"] = I.DescricaoDetalhada;
        L["origem_preco"] = I.OrigemPreco;
        // The test for month 0 must come first, because Mes - 1 on an unsigned index would wrap
        // around.
        const std::optional<TPrecosItem> A = Mes == 0 ? std::nullopt : FCat.PrecoInsumo(Indice, Uf, Mes - 1);
        if (!A) {
            // Primeiro mês do catálogo (ou o insumo não estava no anterior): não há o que comparar.
            L["variacao_preco_percentual_desonerado"] = nullptr;
            L["variacao_preco_percentual_naodesonerado"] = nullptr;
            L["data_referencia_anterior"] = nullptr;
        } else {
            // Change in percent: from 10.00 to 12.50 gives (1.25 - 1) * 100 = 25. Without a price
            // on either side the result is null.
            auto Variacao = [](const std::optional<double>& Agora, const std::optional<double>& Antes) {
                if (!Agora || !Antes)
                    return TJson(nullptr);
                return TJson(Centavos((*Agora / *Antes - 1.0) * 100.0));
            };
            // Both variations are written whatever regime was requested; only the prices follow
            // Regime.
            L["variacao_preco_percentual_desonerado"] = Variacao(P.Desonerado, A->Desonerado);
            L["variacao_preco_percentual_naodesonerado"] = Variacao(P.NaoDesonerado, A->NaoDesonerado);
            L["data_referencia_anterior"] = FCat.Meses()[Mes - 1];
        }
        return L;
    }

    // Shared by the list and the single-composition route; nome and descricao carry the same text.
    TJson CabecalhoComposicao(std::size_t C, std::size_t Uf, std::size_t Mes, TRegime Regime) const {
        const TDadosComposicao Comp = FCat.Composicao(C, Uf, Mes);
        TJson L = {{"codigo", Comp.Codigo},   {"nome", Comp.Nome},   {"descricao", Comp.Nome},
                   {"unidade", Comp.Unidade}, {"grupo", Comp.Grupo}, {"classe", Comp.Classe}};
        PorRegime(L, Regime, Comp.Precos);
        MaoObraPorRegime(L, Regime, Comp.MaoObra);
        L["data_referencia"] = FCat.Meses()[Mes];
        return L;
    }

    const TFonteCatalogo& FCat;
    TSessoes& FSessoes;
    const TConfiguracaoServico& FCfg;
    // Guards FImagens, which the server threads share.
    std::mutex FTravaImagens;
    // Keyed by the Chave of the picture, so codes with the same Chave share one encoded JPEG.
    // Entries stay until the object is destroyed.
    std::map<std::size_t, std::string> FImagens;
};

// Accents go out as plain UTF-8, and invalid bytes are replaced instead of raising an exception.
// That matters when answering from a catch block in Api, whose sibling handlers would not catch a
// new one.
void ResponderJson(httplib::Response& Res, int Status, const TJson& J) {
    Res.status = Status;
    Res.set_content(J.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

void ResponderMensagem(httplib::Response& Res, int Status, const std::string& Mensagem) {
    ResponderJson(Res, Status, {{"success", false}, {"message", Mensagem}});
}

// Both texts are inserted as they are, so they must already be valid HTML; the caller below passes
// fixed text.
std::string PaginaHtml(const std::string& Titulo, const std::string& Texto) {
    return "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\"><title>" + Titulo +
           "</title></head>\n<body style=\"font-family: sans-serif; margin: 3em\"><h1>" + Titulo +
           "</h1><p>" + Texto + "</p></body></html>\n";
}

} // namespace

// ---- Sessões ----

std::string TSessoes::NovoToken() {
    unsigned char Bytes[32];
    if (RAND_bytes(Bytes, sizeof Bytes) != 1)
        throw std::runtime_error("gerador de números aleatórios indisponível");
    static const char Hex[] = "0123456789abcdef";
    std::string Token;
    for (unsigned char B : Bytes) {
        // The high half of the byte comes first: 0xA7 gives "a7".
        Token += Hex[B >> 4];
        Token += Hex[B & 15];
    }
    OPENSSL_cleanse(Bytes, sizeof Bytes);
    std::string R = Resumo(Token);
    std::lock_guard<std::mutex> G(FTrava);
    // The set answers lookups and the queue remembers creation order. Both must hold the same
    // digests, so they change together under the lock.
    FResumos.insert(R);
    FOrdem.push_back(R);
    // Um limite de sessões abertas: logins repetidos não fazem a memória crescer sem fim.
    while (FOrdem.size() > 10000) {
        // Drops the session created first, even if it is still in use: login 10001 ends login 1.
        // The set entry goes first because front() is needed to find it.
        FResumos.erase(FOrdem.front());
        FOrdem.pop_front();
    }
    return Token;
}

// The length test rejects malformed tokens before hashing. A successful check does not renew the
// session's place in the queue.
bool TSessoes::Valido(std::string_view Token) const {
    if (Token.size() != 64)
        return false;
    std::string R = Resumo(Token);
    std::lock_guard<std::mutex> G(FTrava);
    return FResumos.count(R) != 0;
}

// Compares part by part as numbers, so 1.10 is newer than 1.9. Returns false and leaves Resultado
// alone if either text is malformed; otherwise Resultado is -1, 0 or 1.
bool CompararVersoes(std::string_view A, std::string_view B, int& Resultado) {
    auto Partes = [](std::string_view V, std::vector<long>& P) {
        if (V.empty() || V.size() > 32)
            return false;
        std::size_t I = 0;
        // The <= gives a trailing dot its own empty part: for "1." the second turn starts at 2,
        // the size of the text, and is refused. For "1.2" the index ends at 4 and the loop stops.
        while (I <= V.size()) {
            std::size_t F = V.find('.', I);
            if (F == std::string_view::npos)
                F = V.size();
            std::string_view Parte = V.substr(I, F - I);
            // Nine digits at most, so the value fits even where long has 32 bits.
            if (Parte.empty() || Parte.size() > 9 || !std::all_of(Parte.begin(), Parte.end(), ::isdigit))
                return false;
            P.push_back(std::stol(std::string(Parte)));
            I = F + 1;
        }
        return true;
    };
    std::vector<long> Pa, Pb;
    if (!Partes(A, Pa) || !Partes(B, Pb))
        return false;
    const std::size_t N = std::max(Pa.size(), Pb.size());
    // Missing parts count as zero, which makes 1.2 equal to 1.2.0.
    Pa.resize(N, 0);
    Pb.resize(N, 0);
    Resultado = Pa < Pb ? -1 : (Pb < Pa ? 1 : 0);
    return true;
}

// ---- Registro das rotas ----

void RegistrarRotas(httplib::Server& Servidor, const TFonteCatalogo& Catalogo, TSessoes& Sessoes,
                    const TConfiguracaoServico& Config) {
    // Each handler keeps a shared copy, so the object and its picture cache live as long as the
    // server holds the routes.
    auto Rotas = std::make_shared<TRotas>(Catalogo, Sessoes, Config);

    // Toda rota da API passa por aqui: nenhuma exceção sai do manipulador.
    auto Api = [&Servidor, &Sessoes](const char* Caminho, bool Autorizada,
                                     std::function<TJson(const TJson&, int&)> Fazer) {
        Servidor.Post(
            Caminho, [Autorizada, Fazer, &Sessoes](const httplib::Request& Req, httplib::Response& Res) {
                try {
                    // Access is checked before the body is parsed, so a request without a valid
                    // token gets 401 whatever it contains.
                    if (Autorizada) {
                        const std::string Cab = Req.get_header_value("Authorization");
                        if (Cab.empty())
                            Recusar(401, "Token de acesso não informado. Faça login novamente.");
                        // The scheme name ignores case. Requiring more than 7 characters
                        // guarantees that something follows "Bearer ", and the || below skips the
                        // lookup when this fails.
                        const bool Bearer = Cab.size() > 7 && Minusculas(Cab.substr(0, 7)) == "bearer ";
                        if (!Bearer || !Sessoes.Valido(Aparar(Cab.substr(7))))
                            Recusar(401, "Sessão inválida ou expirada. Faça login novamente.");
                    }
                    const TJson Corpo = LerCorpo(Req);
                    // The default for success; a handler may replace it, as Login does with 401
                    // and 403.
                    int Status = 200;
                    TJson Resposta = Fazer(Corpo, Status);
                    ResponderJson(Res, Status, Resposta);
                } catch (const TErroRequisicao& E) {
                    ResponderMensagem(Res, E.Status, E.Mensagem);
                } catch (const std::exception&) {
                    ResponderMensagem(Res, 500, "Erro interno do serviço.");
                }
            });
    };
    // Adapts handlers that need no Status of their own; they report failures through Recusar.
    auto Simples = [](auto Metodo) { return [Metodo](const TJson& O, int&) { return Metodo(O); }; };
    Api("/api/desktop/login.php", false, [Rotas](const TJson& O, int& S) { return Rotas->Login(O, S); });
    Api("/api/desktop/referencias.php", true,
        Simples([Rotas](const TJson& O) { return Rotas->Referencias(O); }));
    Api("/api/desktop/insumos.php", true, Simples([Rotas](const TJson& O) { return Rotas->Insumos(O); }));
    Api("/api/desktop/composicoes.php", true,
        Simples([Rotas](const TJson& O) { return Rotas->Composicoes(O); }));
    Api("/api/desktop/composicao.php", true,
        Simples([Rotas](const TJson& O) { return Rotas->Composicao(O); }));
    Api("/api/desktop/composicao_explode.php", true,
        Simples([Rotas](const TJson& O) { return Rotas->Explodida(O); }));
    Api("/api/desktop/historico.php", true, Simples([Rotas](const TJson& O) { return Rotas->Historico(O); }));

    // Requires no token. It is registered outside Api, so an exception here reaches the server's
    // exception handler at the end.
    Servidor.Get(R"(/img/([^/]*)\.jpg)", [Rotas](const httplib::Request& Req, httplib::Response& Res) {
        const std::string* Jpeg = Rotas->Imagem(Req.matches[1].str());
        if (!Jpeg) {
            ResponderMensagem(Res, 404, "Imagem não encontrada.");
            return;
        }
        Res.status = 200;
        // Clients may reuse the picture for 86400 seconds, that is, 24 hours.
        Res.set_header("Cache-Control", "public, max-age=86400");
        Res.set_content(*Jpeg, "image/jpeg");
    });

    // Páginas que a janela de login e o aviso de versão abrem no navegador.
    const std::map<std::string, std::pair<std::string, std::string>> Paginas = {
        {"/",
         {"Tarvelindaro Consulta - serviço de demonstração",
          "Este é o serviço local de demonstração, com um catálogo inventado."}},
        {"/esqueci_senha.php",
         {"Recuperação de senha", "No serviço de demonstração a senha é a configurada ao iniciá-lo."}},
        {"/novaconta.php",
         {"Nova conta", "O serviço de demonstração tem uma única conta, configurada ao iniciá-lo."}},
        {"/download.php",
         {"Download", "Aqui ficaria o instalador da versão mais nova do Tarvelindaro Consulta."}},
    };
    for (const auto& [Caminho, Pagina] : Paginas) {
        // Built once at registration and copied into the handler, because the loop variables are
        // gone when requests arrive.
        std::string Html = PaginaHtml(Pagina.first, Pagina.second);
        Servidor.Get(Caminho, [Html](const httplib::Request&, httplib::Response& Res) {
            Res.set_content(Html, "text/html; charset=utf-8");
        });
    }

    // Método errado na API ou nas páginas: 405 com a mensagem, antes de procurar a rota.
    Servidor.set_pre_routing_handler([Paginas](const httplib::Request& Req, httplib::Response& Res) {
        InicioRequisicao = std::chrono::steady_clock::now();
        // Looks at the prefix only, so a GET to an unknown address under /api/desktop/ gets 405,
        // while a POST there goes on to the 404.
        const bool EhApi = Req.path.rfind("/api/desktop/", 0) == 0;
        const bool EhGet = Req.path.rfind("/img/", 0) == 0 || Paginas.count(Req.path) != 0;
        if (EhApi && Req.method != "POST") {
            Res.set_header("Allow", "POST");
            ResponderMensagem(Res, 405, "Método não permitido: use POST.");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (EhGet && Req.method != "GET" && Req.method != "HEAD") {
            Res.set_header("Allow", "GET, HEAD");
            ResponderMensagem(Res, 405, "Método não permitido: use GET.");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Lets the library continue with normal routing.
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // Respostas de erro da própria biblioteca (rota inexistente, corpo grande demais) também em JSON.
    Servidor.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& Res) {
            // A body means a handler already wrote its own message, such as the 404 for a picture,
            // and it must not be overwritten.
            if (!Res.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            std::string Mensagem = Res.status == 404   ? "Endereço não encontrado."
                                   : Res.status == 413 ? "Corpo da requisição grande demais."
                                   : Res.status == 400 ? "Requisição inválida."
                                                       : "Erro " + std::to_string(Res.status) + ".";
            ResponderMensagem(Res, Res.status, Mensagem);
            return httplib::Server::HandlerResponse::Handled;
        }));
    // Um registro por requisição na saída de erro: método, caminho, status e tempo; nunca corpo nem
    // cabeçalhos.
    Servidor.set_logger([](const httplib::Request& Req, const httplib::Response& Res) {
        auto Agora = std::chrono::steady_clock::now();
        // A zero start means the pre-routing handler did not run for this request; the time is
        // then logged as 0.
        long long Ms =
            InicioRequisicao.time_since_epoch().count() == 0
                ? 0
                : std::chrono::duration_cast<std::chrono::milliseconds>(Agora - InicioRequisicao).count();
        // Cleared so that the next request on this thread cannot inherit an old start time.
        InicioRequisicao = {};
        // One lock for all server threads keeps the log lines from mixing.
        static std::mutex Trava;
        std::lock_guard<std::mutex> G(Trava);
        std::fprintf(stderr, "%s %s %d %lld ms\n", Req.method.c_str(), Req.path.c_str(), Res.status, Ms);
        std::fflush(stderr);
    });
    // Catches what escapes handlers registered without Api, such as a failure while drawing a
    // picture, and gives the same generic answer without details.
    Servidor.set_exception_handler([](const httplib::Request&, httplib::Response& Res, std::exception_ptr) {
        ResponderMensagem(Res, 500, "Erro interno do serviço.");
    });
}
