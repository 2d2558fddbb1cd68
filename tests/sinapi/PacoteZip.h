/*
 * Builds zip packages in memory from name and content pairs, so a reader can be given handmade XML
 * without touching the disk. PartesPlanilha supplies the minimal parts of a one-sheet workbook,
 * which can be altered before PacoteNaMemoria turns them into bytes.
 */
#pragma once
// Um pacote zip montado na memória, parte a parte, sem compressão (ou com deflate no nível máximo, para as
// partes que inflam): para dar ao leitor XML feito à mão.

#include <zip.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using TPartesPacote = std::vector<std::pair<std::string, std::string>>;

// Returns an empty string when the archive can't be created or closed. A part that can't be added
// is left out, and a repeated name replaces the earlier entry.
inline std::string PacoteNaMemoria(const TPartesPacote& Partes, bool Comprimir = false) {
    zip_error_t E;
    zip_error_init(&E);
    zip_source_t* Fonte = zip_source_buffer_create(nullptr, 0, 0, &E);
    zip_t* Zip = Fonte ? zip_open_from_source(Fonte, ZIP_TRUNCATE, &E) : nullptr;
    zip_error_fini(&E);
    if (!Zip) {
        if (Fonte)
            zip_source_free(Fonte);
        return {};
    }
    // The archive owns the source and releases it on close or discard; this extra reference keeps
    // the finished bytes readable until the zip_source_free at the end.
    zip_source_keep(Fonte);
    for (const auto& [Nome, Conteudo] : Partes) {
        // With the last argument 0 the buffer is neither copied nor freed, and it is read at
        // zip_close, so Partes must outlive that call.
        zip_source_t* S = zip_source_buffer(Zip, Conteudo.data(), Conteudo.size(), 0);
        zip_int64_t I = S ? zip_file_add(Zip, Nome.c_str(), S, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (I < 0) {
            // A successful zip_file_add takes over the source; after a failure it still has to be
            // freed here.
            zip_source_free(S);
            continue;
        }
        zip_set_file_compression(Zip, static_cast<zip_uint64_t>(I), Comprimir ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 Comprimir ? 9 : 0);
    }
    std::string Bytes;
    if (zip_close(Zip) != 0) {
        // A failed zip_close leaves the archive open, so it must be discarded.
        zip_discard(Zip);
    } else if (zip_source_open(Fonte) == 0) {
        char Bloco[65536];
        zip_int64_t N;
        while ((N = zip_source_read(Fonte, Bloco, sizeof Bloco)) > 0)
            Bytes.append(Bloco, static_cast<std::size_t>(N));
        zip_source_close(Fonte);
    }
    zip_source_free(Fonte);
    return Bytes;
}

// As partes mínimas de uma planilha de uma aba, com a aba e os textos compartilhados dados.
inline TPartesPacote PartesPlanilha(const std::string& Aba, const std::string& Textos,
                                    const std::string& Alvo = "worksheets/sheet1.xml") {
    TPartesPacote P = {
        {"_rels/.rels",
         R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml",
         R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<sheets><sheet name="Dados" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target=")" +
             Alvo +
             R"("/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml", Aba},
    };
    // The workbook relationships name sharedStrings.xml even when Textos is empty, which yields a
    // package whose target is absent.
    if (!Textos.empty())
        P.emplace_back("xl/sharedStrings.xml", Textos);
    return P;
}
