/*
 * Turns an HTTP status and body already received into a success flag plus output values or a
 * message ready to show. Two entry points, one for login and one for the authorised operations,
 * first check the status against their own list and then read the JSON. Inside, an unusable reply
 * is raised as an exception; the entry points catch everything, so no exception from the reading
 * gets out and the caller sees the connection text instead.
 */
#include "api/uEnvelope.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr std::initializer_list<long> ListaA = {200, 400, 401, 403, 404, 405, 422, 429, 500, 502, 503, 504};
// Shorter than ListaA: a 404 or 503 at login ends in the communication error without its body
// being read, while LerEnvelope would still look for a "message" in it.
constexpr std::initializer_list<long> ListaL = {200, 400, 401, 403, 405, 422, 429, 500};

bool Aceito(std::initializer_list<long> Lista, long Status) {
    return std::find(Lista.begin(), Lista.end(), Status) != Lista.end();
}

// Leitura de um membro como texto: string, número ou booleano; nulo, array e objeto não se leem.
bool LerComoTexto(const TJson& Valor, std::string& Texto) {
    if (Valor.is_null() || Valor.is_array() || Valor.is_object())
        return false;
    Texto = TextoDoValorJSON(Valor);
    return true;
}

// Falha de troca dentro do envelope: vira o texto de conexão da operação.
struct TFalhaTroca {};

bool LerLogin(long Status, const std::string& Corpo, std::string& Token, std::string& Mensagem,
              std::string& DownloadUrl) {
    if (!Aceito(ListaL, Status))
        throw TFalhaTroca{};
    if (Status == 200) {
        TJson Valor = TJson::parse(Corpo);
        if (!Valor.is_object()) {
            Mensagem = "Resposta inválida do servidor.";
            return false;
        }
        bool Sucesso = false;
        auto ItSucesso = Valor.find("success");
        // A missing "success" counts as false and ends as a refusal; one that is present but
        // unreadable as a boolean is a failed exchange.
        if (ItSucesso != Valor.end() && !LerBooleanoJSON(*ItSucesso, Sucesso))
            throw TFalhaTroca{};
        if (!Sucesso) {
            auto ItMsg = Valor.find("message");
            if (ItMsg == Valor.end()) {
                Mensagem = "Não foi possível autenticar.";
            } else if (!LerComoTexto(*ItMsg, Mensagem)) {
                throw TFalhaTroca{};
            }
            return false;
        }
        auto ItToken = Valor.find("token");
        if (ItToken == Valor.end()) {
            Mensagem = "O servidor não retornou o token.";
            return false;
        }
        std::string Lido;
        if (!LerComoTexto(*ItToken, Lido))
            throw TFalhaTroca{};
        // O token vai num cabeçalho: só caracteres visíveis, para nunca quebrar a linha do pedido.
        const bool Visivel = std::all_of(Lido.begin(), Lido.end(), [](char C) { return C > ' ' && C < 127; });
        // The size counts bytes. Bytes above 127 fail the visibility test whether char is signed
        // (negative, so not above the space) or unsigned.
        if (Lido.size() != 64 || !Visivel) {
            Mensagem = "Token de autenticação inválido.";
            return false;
        }
        Token = std::move(Lido);
        return true;
    }

    // Outro status aceito: a leitura do corpo é tentativa; qualquer falha nela é engolida.
    try {
        // Failures here stay in the inner catch, so a 422 with an HTML body yields "Código HTTP:
        // 422" rather than the communication error.
        TJson Valor = TJson::parse(Corpo);
        if (Valor.is_object()) {
            // Locals keep the pair together: an unreadable "download_url" also discards a good
            // "message".
            std::string Texto, Endereco;
            auto ItMsg = Valor.find("message");
            if (ItMsg != Valor.end() && !LerComoTexto(*ItMsg, Texto))
                throw TFalhaTroca{};
            auto ItUrl = Valor.find("download_url");
            if (ItUrl != Valor.end() && !LerComoTexto(*ItUrl, Endereco))
                throw TFalhaTroca{};
            Mensagem = std::move(Texto);
            DownloadUrl = std::move(Endereco);
        }
    } catch (...) {
        Mensagem.clear();
        DownloadUrl.clear();
    }
    if (Mensagem.empty())
        Mensagem = "Erro na comunicação. Código HTTP: " + std::to_string(Status);
    return false;
}

} // namespace

bool LerEnvelope(long Status, const std::string& Corpo, const char* Recusa, const char* Conexao,
                 TJson& Objeto, std::string& Mensagem) {
    try {
        if (!Aceito(ListaA, Status))
            throw TFalhaTroca{};
        // Parsing comes before the status test, so a 404 with a non-JSON body gives Conexao, while
        // a 404 with `[]` gives Recusa.
        TJson Valor = TJson::parse(Corpo);
        if (Status != 200) {
            std::string Texto;
            if (Valor.is_object()) {
                auto It = Valor.find("message");
                if (It != Valor.end() && !LerComoTexto(*It, Texto))
                    throw TFalhaTroca{};
            }
            Mensagem = Texto.empty() ? std::string(Recusa) : Texto;
            return false;
        }
        if (!Valor.is_object()) {
            Mensagem = "Resposta inválida da API.";
            return false;
        }
        // The only write to Objeto; on every false return it keeps what the caller had.
        Objeto = std::move(Valor);
        return true;
    } catch (...) {
        Mensagem = Conexao;
        return false;
    }
}

bool LerRespostaLogin(long Status, const std::string& Corpo, std::string& Token, std::string& Mensagem,
                      std::string& DownloadUrl) {
    try {
        return LerLogin(Status, Corpo, Token, Mensagem, DownloadUrl);
    } catch (...) {
        Token.clear();
        DownloadUrl.clear();
        Mensagem = "Erro de comunicação com o Tarvelindaro.";
        return false;
    }
}
