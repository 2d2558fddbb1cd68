// Ramo Windows de config/: compilado com mingw-w64 e rodado sob Wine por scripts/testar-windows.sh.
// Sem GoogleTest (não há para mingw aqui): uma tabela de casos, cada um devolve o que achou de errado.

#include "config/uConfiguracoes.h"
#include "config/uIni.h"
#include "config/uPlataforma.h"

#include <windows.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TFalhas = std::vector<std::string>;

// main fills this before the first case runs. Every folder the cases create sits below it, so one
// remove_all at the end clears the disk.
std::wstring PastaTestes;

// Bridges the UTF-8 path strings that config functions return and the wide strings that the file
// helpers here take.
std::wstring Largo(const std::string& Texto) {
    return CaminhoDeUtf8(Texto).wstring();
}

// MB_ERR_INVALID_CHARS makes the conversion return 0 at the first malformed sequence; the null
// buffer of size 0 asks only for the length. An empty string also yields 0 and so counts as not
// valid.
bool Utf8Valido(const std::string& Texto) {
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Texto.data(), static_cast<int>(Texto.size()),
                               nullptr, 0) > 0;
}

// Bytes crus do arquivo, lidos pela API do Windows: nada de tradução de fins de linha no caminho.
std::string LerBytes(const std::wstring& Caminho) {
    HANDLE Arquivo = CreateFileW(Caminho.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    // The marker keeps a missing file apart from an empty one, and it shows up in the failure text
    // when a check prints the content.
    if (Arquivo == INVALID_HANDLE_VALUE)
        return "<ausente>";
    std::string Conteudo;
    char Bloco[4096];
    DWORD Lido = 0;
    // ReadFile reports the end of a file as success with zero bytes, so both conditions are needed
    // to stop. Lido, not the block size, says how much of Bloco is fresh: a 5000-byte file
    // normally arrives as 4096 and then 904.
    while (ReadFile(Arquivo, Bloco, sizeof Bloco, &Lido, nullptr) && Lido > 0)
        Conteudo.append(Bloco, Lido);
    CloseHandle(Arquivo);
    return Conteudo;
}

// Prepares the starting state of a case. CREATE_ALWAYS discards previous content, and the bytes go
// out untranslated, so a CRLF or BOM in the test data reaches the disk exactly as written.
void EscreverBytes(const std::wstring& Caminho, const std::string& Conteudo) {
    HANDLE Arquivo = CreateFileW(Caminho.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD Feito = 0;
    WriteFile(Arquivo, Conteudo.data(), static_cast<DWORD>(Conteudo.size()), &Feito, nullptr);
    CloseHandle(Arquivo);
}

// Nomes da pasta (sem "." e ".."), para ver se sobrou algum temporário.
std::vector<std::wstring> Conteudo(const std::wstring& Pasta) {
    std::vector<std::wstring> Nomes;
    WIN32_FIND_DATAW Dados;
    HANDLE Busca = FindFirstFileW((Pasta + L"\\*").c_str(), &Dados);
    if (Busca == INVALID_HANDLE_VALUE)
        return Nomes;
    // FindFirstFileW has already filled Dados with the first entry, so it must be handled before
    // FindNextFileW overwrites it.
    do {
        const std::wstring Nome = Dados.cFileName;
        if (Nome != L"." && Nome != L"..")
            Nomes.push_back(Nome);
    } while (FindNextFileW(Busca, &Dados));
    // Search handles are released with FindClose, not with CloseHandle.
    FindClose(Busca);
    return Nomes;
}

// Creates a single level, so PastaTestes must already exist. Each caller passes a different name,
// which keeps one case's files out of another's folder count. The result has no trailing
// separator; callers add their own.
std::wstring PastaNova(const std::wstring& Nome) {
    const std::wstring Pasta = PastaTestes + L"\\" + Nome;
    CreateDirectoryW(Pasta.c_str(), nullptr);
    return Pasta;
}

// Records the problem and returns, so the remaining checks of the case still run. Texto is built
// by the caller even when the condition holds, so a LerBytes inside the message reads the file
// again.
void Conferir(TFalhas& Falhas, bool Condicao, const std::string& Texto) {
    if (!Condicao)
        Falhas.push_back(Texto);
}

// Passing nullptr removes the variable. The change affects this process only but outlives the
// case, so a case that depends on the folder sets its own value first.
void DefinirLocalAppData(const wchar_t* Valor) {
    SetEnvironmentVariableW(L"LOCALAPPDATA", Valor);
}

// Rodar receives an empty list and appends one text per problem; a list still empty at the end
// means the case passed.
struct TCaso {
    const char* Nome;
    std::function<void(TFalhas&)> Rodar;
};

// Nome do executável (com acentos, de propósito) sem extensão: é o nome da aplicação.
const std::wstring NomeEsperado = L"testes-configuração";

// Run by main in this order.
const std::vector<TCaso> Casos = {
    {"caminhos UTF-8 <-> UTF-16 com acentos e fora do plano básico",
     [](TFalhas& F) {
         // The four escaped bytes are U+1D11E, which needs two UTF-16 units (D834 DD1E), so a
         // conversion limited to one unit per character fails here. The dot after \x9E also
         // matters: a hex digit there would be absorbed into the escape.
         const std::string Texto = "C:\\Usuários\\José\\ação ç \xF0\x9D\x84\x9E.cfg";
         const std::wstring Largo16 = L"C:\\Usuários\\José\\ação ç \U0001D11E.cfg";
         Conferir(F, CaminhoDeUtf8(Texto).wstring() == Largo16, "UTF-8 -> UTF-16 errado");
         Conferir(F, Utf8DeCaminho(std::filesystem::path(Largo16)) == Texto, "UTF-16 -> UTF-8 errado");
         Conferir(F, CaminhoDeUtf8("").empty() && Utf8DeCaminho({}).empty(), "vazio não ficou vazio");
     }},
    {"pasta do usuário vem de %LOCALAPPDATA%, sem barra final",
     [](TFalhas& F) {
         // The rows cover a clean value, one trailing backslash, and two trailing slashes where
         // the inner ones stay as they are. A removed variable and an empty one must both give an
         // empty string.
         struct {
             const wchar_t* Valor;
             std::string Esperado;
         } Linhas[] = {
             {L"C:\\Users\\João\\AppData\\Local", "C:\\Users\\João\\AppData\\Local"},
             {L"C:\\Users\\João\\AppData\\Local\\", "C:\\Users\\João\\AppData\\Local"},
             {L"D:/Perfis/Conceição//", "D:/Perfis/Conceição"},
             {nullptr, ""},
             {L"", ""},
         };
         for (const auto& L : Linhas) {
             DefinirLocalAppData(L.Valor);
             const std::string Obtido = PastaUsuarioPlataforma();
             Conferir(F, Obtido == L.Esperado, "esperava \"" + L.Esperado + "\", veio \"" + Obtido + "\"");
         }
     }},
    {"executável e nome da aplicação com acentos",
     [](TFalhas& F) {
         const std::string Exe = CaminhoExecutavel();
         Conferir(F, Utf8Valido(Exe), "caminho do executável não é UTF-8");
         // stem drops the folder and the last extension. The build must therefore name the
         // executable after NomeEsperado, or this check and the path case below fail.
         Conferir(F, CaminhoDeUtf8(Exe).stem().wstring() == NomeEsperado, "executável inesperado: " + Exe);
         Conferir(F, NomeAplicacao() == Utf8DeCaminho(NomeEsperado), "nome da aplicação: " + NomeAplicacao());
     }},
    {"arquivo de preferências em <LOCALAPPDATA>\\<app>\\<app>.cfg",
     [](TFalhas& F) {
         const std::wstring Local = PastaNova(L"Local Ação");
         DefinirLocalAppData(Local.c_str());
         // The application name appears twice, as the folder and as the file name.
         const std::wstring Esperado = Local + L"\\" + NomeEsperado + L"\\" + NomeEsperado + L".cfg";
         Conferir(F, Largo(ArquivoConfiguracoes()) == Esperado, "caminho: " + ArquivoConfiguracoes());
     }},
    {"preferências e login gravados e relidos numa pasta com acentos",
     [](TFalhas& F) {
         const std::wstring Local = PastaNova(L"Preferências Joaquim");
         DefinirLocalAppData(Local.c_str());
         TConfiguracoes Config;
         Config.Estado = "SP";
         Config.ResultadosPorPagina = 50;
         Config.AbaInicial = "COMPOSICOES";
         Config.ConfirmarAoSair = true;
         SalvarConfiguracoes(Config);
         SalvarLoginLembrado(true, "joão@exemplo.com.br");
         // Read only after both saves, so a login save that damaged the preferences would show up
         // here as well.
         const TConfiguracoes Lido = CarregarConfiguracoes();
         Conferir(F,
                  Lido.Estado == "SP" && Lido.ResultadosPorPagina == 50 && Lido.AbaInicial == "COMPOSICOES" &&
                      Lido.ConfirmarAoSair,
                  "preferências relidas diferentes das gravadas");
         const TLoginLembrado Login = CarregarLoginLembrado();
         Conferir(F, Login.LembrarEmail && Login.Email == "joão@exemplo.com.br",
                  "login relido: " + Login.Email);
         const std::string Bytes = LerBytes(Largo(ArquivoConfiguracoes()));
         // Looks at raw bytes because a parsed read could hide the line ending: with CRLF a \r
         // would stand between SP and \n, and the search would find nothing.
         Conferir(F, Bytes.find("Estado=SP\n") != std::string::npos, "arquivo gravado: " + Bytes);
     }},
    {"fins de linha: CRLF e BOM são lidos, toda linha sai com LF só",
     [](TFalhas& F) {
         // Regime is absent from each input, so Gravar has to insert it. It must land after the
         // last key of [Consulta] and before the blank line that separates [Outra]. The BOM row
         // also lacks a final line break and must gain one, while its BOM stays.
         struct {
             const char* Nome;
             std::string Antes;
             std::string Depois;
         } Linhas[] = {
             {"CRLF", "; comentário\r\n[Consulta]\r\nEstado=RJ\r\n\r\n[Outra]\r\nChave=valor\r\n",
              "; comentário\n[Consulta]\nEstado=RJ\nRegime=DESONERADO\n\n[Outra]\nChave=valor\n"},
             {"BOM e CRLF sem quebra no fim", "\xEF\xBB\xBF[Consulta]\r\nEstado=RJ\r\n[Outra]\r\nChave=valor",
              "\xEF\xBB\xBF[Consulta]\nEstado=RJ\nRegime=DESONERADO\n[Outra]\nChave=valor\n"},
             {"LF", "[Consulta]\nEstado=RJ\n\n[Outra]\nChave=valor\n",
              "[Consulta]\nEstado=RJ\nRegime=DESONERADO\n\n[Outra]\nChave=valor\n"},
         };
         const std::wstring Pasta = PastaNova(L"fins de linha");
         for (const auto& L : Linhas) {
             const std::wstring Caminho = Pasta + L"\\editado à mão.ini";
             EscreverBytes(Caminho, L.Antes);
             TArquivoIni Ini = TArquivoIni::Abrir(Caminho);
             // The default is empty, so a key that was not found fails this check just as a value
             // of "RJ\r" would.
             Conferir(F, Ini.LerTexto("Consulta", "Estado", "") == "RJ",
                      std::string(L.Nome) + ": valor lido com CR");
             Conferir(F, Ini.LerTexto("Outra", "Chave", "") == "valor",
                      std::string(L.Nome) + ": última chave");
             Ini.Gravar("Consulta", "Regime", "DESONERADO");
             Ini.Salvar(Caminho);
             // Compares the whole file, so untouched lines, comments and blank lines are covered
             // too, not only the new key.
             Conferir(F, LerBytes(Caminho) == L.Depois,
                      std::string(L.Nome) + ": gravado " + LerBytes(Caminho));
         }
     }},
    {"troca atômica por cima do arquivo antigo, sem temporário sobrando",
     [](TFalhas& F) {
         const std::wstring Pasta = PastaNova(L"troca atômica");
         const std::wstring Caminho = Pasta + L"\\configuração.cfg";
         // The old file has to exist first, otherwise the call would create a file instead of
         // replacing one.
         EscreverBytes(Caminho, "antigo\n");
         GravarArquivoAtomico(Caminho, "novo\n");
         Conferir(F, LerBytes(Caminho) == "novo\n", "conteúdo depois da troca: " + LerBytes(Caminho));
         GravarArquivoAtomico(Caminho, "de novo\n");
         Conferir(F, LerBytes(Caminho) == "de novo\n", "segunda troca: " + LerBytes(Caminho));
         // One entry is the destination itself; a leftover temporary would make it two.
         Conferir(F, Conteudo(Pasta).size() == 1, "sobrou arquivo na pasta");
     }},
    {"falha no meio da gravação deixa o arquivo antigo e apaga o temporário",
     [](TFalhas& F) {
         const std::wstring Pasta = PastaNova(L"falha no meio");
         const std::wstring Caminho = Pasta + L"\\preferências.cfg";
         EscreverBytes(Caminho, "antigo\n");
         // Arms a simulated write failure for the next GravarArquivoAtomico. The setting outlives
         // the lambda, and main switches it off after the case. EscreverBytes calls the Windows
         // API directly, so the setting does not reach it.
         DefinirFalhaGravacaoParaTestes(3);
         std::string Mensagem;
         try {
             GravarArquivoAtomico(Caminho, "conteúdo novo e maior\n");
         } catch (const std::runtime_error& Erro) {
             Mensagem = Erro.what();
         }
         // Mensagem is filled only in the catch, so an empty text means that nothing was thrown.
         Conferir(F, !Mensagem.empty(), "a falha não foi informada");
         Conferir(F, Utf8Valido(Mensagem), "mensagem não é UTF-8: " + Mensagem);
         Conferir(F, Mensagem.find("preferências.cfg") != std::string::npos,
                  "mensagem sem o arquivo: " + Mensagem);
         Conferir(F, LerBytes(Caminho) == "antigo\n", "arquivo antigo alterado: " + LerBytes(Caminho));
         Conferir(F, Conteudo(Pasta).size() == 1, "temporário ficou na pasta");
     }},
    {"temporários que sobraram de uma queda não impedem a gravação",
     [](TFalhas& F) {
         // O Windows reaproveita números de processo: um temporário antigo pode ter o nome do próximo.
         const std::wstring Pasta = PastaNova(L"sobras de queda");
         const std::wstring Caminho = Pasta + L"\\configuração.cfg";
         EscreverBytes(Caminho, "antigo\n");
         // Occupies names such as configuração.cfg.tmp1234-1 to -50 for process 1234. The pattern
         // must follow the one GravarArquivoAtomico uses for its temporaries, or the case passes
         // without meeting a collision.
         for (int I = 1; I <= 50; ++I)
             EscreverBytes(Caminho + L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                               std::to_wstring(I),
                           "sobra\n");
         GravarArquivoAtomico(Caminho, "novo\n");
         Conferir(F, LerBytes(Caminho) == "novo\n", "conteúdo: " + LerBytes(Caminho));
     }},
    {"destino aberto por outro programa: falha informada, arquivo antigo e nenhum temporário",
     [](TFalhas& F) {
         const std::wstring Pasta = PastaNova(L"aberto por outro");
         const std::wstring Caminho = Pasta + L"\\preferências.cfg";
         EscreverBytes(Caminho, "antigo\n");
         // Como uma planilha aberta: lê e deixa ler, mas não deixa apagar nem trocar o arquivo.
         HANDLE Outro = CreateFileW(Caminho.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
         std::string Mensagem;
         try {
             GravarArquivoAtomico(Caminho, "novo\n");
         } catch (const std::runtime_error& Erro) {
             Mensagem = Erro.what();
         }
         // Held until the attempt is over, because the sharing restriction lasts only while the
         // handle is open. It must be closed before main removes the test folder, as an open file
         // without delete sharing cannot be deleted.
         CloseHandle(Outro);
         Conferir(F, !Mensagem.empty(), "a falha não foi informada");
         Conferir(F, Utf8Valido(Mensagem), "mensagem não é UTF-8: " + Mensagem);
         Conferir(F, LerBytes(Caminho) == "antigo\n", "arquivo antigo alterado: " + LerBytes(Caminho));
         Conferir(F, Conteudo(Pasta).size() == 1, "temporário ficou na pasta");
     }},
    {"pasta bloqueada por um arquivo: falha com mensagem em UTF-8",
     [](TFalhas& F) {
         // A regular file takes the place where Salvar needs a folder, so the parent of
         // arquivo.ini can be neither found nor created.
         const std::wstring Bloqueio = PastaNova(L"bloqueio") + L"\\não é pasta";
         EscreverBytes(Bloqueio, "x");
         std::string Mensagem;
         try {
             TArquivoIni().Salvar(Bloqueio + L"\\arquivo.ini");
         } catch (const std::runtime_error& Erro) {
             Mensagem = Erro.what();
         }
         Conferir(F, !Mensagem.empty(), "a falha não foi informada");
         Conferir(F, Utf8Valido(Mensagem), "mensagem não é UTF-8: " + Mensagem);
     }},
    {"gravar numa pasta que não existe falha com mensagem em UTF-8",
     [](TFalhas& F) {
         // Nothing creates this folder. GravarArquivoAtomico must report the missing parent,
         // unlike TArquivoIni::Salvar, which creates it in the next case.
         const std::wstring Caminho = PastaTestes + L"\\não existe\\arquivo.cfg";
         std::string Mensagem;
         try {
             GravarArquivoAtomico(Caminho, "x\n");
         } catch (const std::runtime_error& Erro) {
             Mensagem = Erro.what();
         }
         Conferir(F, !Mensagem.empty(), "a falha não foi informada");
         Conferir(F, Utf8Valido(Mensagem), "mensagem não é UTF-8: " + Mensagem);
     }},
    {"INI em pasta com acentos: arquivo ausente é vazio, a pasta é criada ao salvar",
     [](TFalhas& F) {
         // Two missing levels, so creating only the last folder would not be enough.
         const std::wstring Caminho = PastaTestes + L"\\pasta nova ção\\sub pasta\\arquivo.ini";
         TArquivoIni Ini = TArquivoIni::Abrir(Caminho);
         Conferir(F, Ini.Texto().empty(), "arquivo ausente não veio vazio");
         Ini.Gravar("Seção", "Chave", "valor é");
         Ini.Salvar(Caminho);
         Conferir(F, LerBytes(Caminho) == "[Seção]\nChave=valor é\n", "gravado: " + LerBytes(Caminho));
         Conferir(F, TArquivoIni::Abrir(Caminho).LerTexto("Seção", "Chave", "") == "valor é",
                  "relido errado");
     }},
    {"hora local",
     [](TFalhas& F) {
         std::tm Hora{};
         Conferir(F, HoraLocal(86400 * 365, Hora) && Hora.tm_year == 71, "localtime_s falhou");
     }},
};

} // namespace

int main() {
    wchar_t Temporaria[MAX_PATH + 1];
    const DWORD Tamanho = GetTempPathW(MAX_PATH + 1, Temporaria);
    // GetTempPathW returns the length without the terminator, and the path ends in a backslash, so
    // the name is appended directly. The process number keeps simultaneous runs in separate
    // folders.
    PastaTestes =
        std::wstring(Temporaria, Tamanho) + L"tarvelindaro testes " + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(PastaTestes.c_str(), nullptr);

    bool Falhou = false;
    for (const auto& Caso : Casos) {
        TFalhas Falhas;
        // An exception that escapes a case becomes a failure of that case, and the following ones
        // still run.
        try {
            Caso.Rodar(Falhas);
        } catch (const std::exception& Erro) {
            Falhas.push_back(std::string("exceção: ") + Erro.what());
        }
        // Placed after the try so that it also runs when the case threw; a failure left armed
        // would otherwise spill into the next case that saves a file.
        DefinirFalhaGravacaoParaTestes(-1);
        std::printf("%s %s\n", Falhas.empty() ? "ok   " : "FALHA", Caso.Nome);
        for (const auto& Texto : Falhas)
            std::printf("      %s\n", Texto.c_str());
        Falhou = Falhou || !Falhas.empty();
    }
    std::error_code Erro;
    // The error_code overload keeps a failed cleanup from throwing, and the code is not consulted,
    // so cleanup cannot change the test result.
    std::filesystem::remove_all(PastaTestes, Erro);
    std::printf("%s\n",
                !Falhou ? "Ramo Windows de config/: tudo certo." : "Ramo Windows de config/: houve falhas.");
    // The exit code lets the calling script tell success from failure without reading the output.
    return !Falhou ? 0 : 1;
}
