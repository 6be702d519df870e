// File uploads, examinee rows of demonstration mode, and the homework servlets.
#include "data/WSClientDetail.h"

namespace WSClient {

using namespace detail;

namespace {

// A file of the subject, named for the template it belongs to.
int UploadSubjectFile(std::string& error, const char* servlet, const std::string& templateName, int testh,
                      const std::string& kmh, const std::string& fileName,
                      std::span<const unsigned char> bytes) {
    WSRequest request;
    // This order is shared by both servlets that use this helper, so a change here alters the
    // requests of UploadImage and UploadAnswerCardImage alike.
    request.Text(templateName).Int(testh).Text(kmh).Text(fileName).File(bytes);
    return Call(error, servlet, request, ReplyText::OnFailure, nullptr);
}

// Writes the layout that ReadFiles reads with names on: a count, then name and content for each
// file. An empty vector still writes its count of 0, so the field is always present.
void WriteNamedFiles(WSRequest& request, const std::vector<Sosfile>& files) {
    request.Int(static_cast<int>(files.size()));
    for (const Sosfile& f : files)
        request.Text(f.fn).File(f.content);
}

// Moves the elements out but leaves the source at its old size with moved-from values, so it suits
// locals that are about to be dropped. The two vectors must be different objects, since a vector
// cannot insert its own range.
template <typename T> void Append(std::vector<T>& to, std::vector<T>& from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

} // namespace

// Differs from UploadAnswerCardImage only in the servlet that receives the request.
int UploadImage(std::string& error, const std::string& templateName, int testh, const std::string& kmh,
                const std::string& fileName, std::span<const unsigned char> bytes) {
    return UploadSubjectFile(error, "/supload", templateName, testh, kmh, fileName, bytes);
}

int UploadAnswerCardImage(std::string& error, const std::string& templateName, int testh,
                          const std::string& kmh, const std::string& fileName,
                          std::span<const unsigned char> bytes) {
    return UploadSubjectFile(error, "/suploaddtk", templateName, testh, kmh, fileName, bytes);
}

// The examinee is named once, ahead of the files, so one call carries the files of a single ksh.
int UploadExamineeImages(std::string& error, int testh, const std::string& kmh, const std::string& ksh,
                         const std::vector<Sosfile>& files) {
    WSRequest request;
    request.Int(testh).Text(kmh).Text(ksh);
    WriteNamedFiles(request, files);
    return Call(error, "/suploadksdtk", request, ReplyText::Always, nullptr);
}

// Sends only identifiers, no image bytes. With two entries the request is userid, testh, kmh, 2,
// then the two ksh texts.
int UploadExamineePicture(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                          const std::vector<std::string>& kshs) {
    WSRequest request;
    request.Text(userid).Int(testh).Text(kmh).Int(static_cast<int>(kshs.size()));
    for (const auto& ksh : kshs)
        request.Text(ksh);
    return Call(error, "/suploadkspic", request, ReplyText::Always, nullptr);
}

int SaveExamineeSheets(std::string& error, int testh, const std::string& kmh, const std::vector<KS>& rows) {
    WSRequest request;
    // The count must equal the number of rows written below, as nothing else marks where the list
    // ends. Each row is three fields, and other members of KS are not sent.
    request.Int(testh).Text(kmh).Int(static_cast<int>(rows.size()));
    for (const KS& k : rows)
        request.Text(k.ksh).Int(k.zwh).Int(k.bh);
    return Call(error, "/scjks", request, ReplyText::Always, nullptr);
}

int SaveHomework(std::string& error, const std::string& userid, int xxh, int xdh, int njh, int bjh,
                 const std::string& kmh, const std::string& tth, const std::vector<KS>& rows) {
    WSRequest request;
    // Seven values that apply to all rows, then the row count. Each row adds seven texts, so two
    // rows make 8 + 14 = 22 fields in total.
    request.Text(userid).Int(xxh).Int(xdh).Int(njh).Int(bjh).Text(kmh).Text(tth).Int(
        static_cast<int>(rows.size()));
    for (const KS& k : rows)
        request.Text(k.ksh)
            .Text(k.scanschedule)
            .Text(k.scanstatus)
            .Text(k.kgstr)
            .Text(k.msg)
            .Text(k.kgstr1248)
            .Text(k.omrstr);
    return Call(error, "/savezy", request, ReplyText::Always, nullptr);
}

int UploadHomework(std::string& error, int sxh, int xxh, int xdh, int njh, int bjh, const std::string& kmh,
                   const std::string& tth, const std::string& ksh, const std::vector<Sosfile>& files) {
    WSRequest request;
    // The five leading numbers have the same type, so the compiler will not notice two that are
    // swapped, here or at a call. Eight fields precede the file list; two files then add a count
    // and four more fields, 13 in all.
    request.Int(sxh).Int(xxh).Int(xdh).Int(njh).Int(bjh).Text(kmh).Text(tth).Text(ksh);
    WriteNamedFiles(request, files);
    return Call(error, "/uploadzyk", request, ReplyText::Always, nullptr);
}

// The question set is replaced, while the four lists are appended to. Calling this twice with the
// same vectors therefore leaves both replies' entries in them.
int GetTeacherInfo(std::string& error, const std::string& userid, TT& questionSet, std::vector<Km>& subjects,
                   std::vector<XQ>& terms, std::vector<NJ>& grades, std::vector<BJ>& classes) {
    return Call(error, "/sgetteacherinfo", WSRequest().Text(userid), ReplyText::Always,
                [&](WSReplyReader& in) {
                    // A copy of the caller's set, so members that the reply does not carry keep
                    // their values.
                    TT set = questionSet;
                    set.sxh = in.Int();
                    set.xxh = in.Int();
                    set.kmh = in.Text();
                    set.njh = in.Int();
                    set.bjh = in.Int();
                    set.tth = in.Text();

                    std::vector<Km> kms;
                    // The count is read once, in the loop's initialiser, just before the first
                    // row. Its argument is two per field: three texts here give 6. The loops below
                    // follow the same rule with 3, 4 and 5 fields, so a change to a row's reads
                    // needs its factor changed as well.
                    for (int i = 0, n = in.Count(3 * 2); i < n; ++i) {
                        Km k;
                        k.kmh = in.Text();
                        // Of the two texts that follow, the later one is the name the lists show.
                        k.mc = in.Text();
                        // Overwrites the text just read. The earlier read is still needed to move
                        // past its field; without it every later value would be taken from the
                        // wrong place.
                        k.mc = in.Text();
                        kms.push_back(std::move(k));
                    }
                    std::vector<XQ> xqs;
                    for (int i = 0, n = in.Count(3 * 2); i < n; ++i) {
                        XQ x;
                        x.int1 = in.Int();
                        x.text1 = in.Text();
                        x.text2 = in.Text();
                        xqs.push_back(std::move(x));
                    }
                    std::vector<NJ> njs;
                    for (int i = 0, n = in.Count(4 * 2); i < n; ++i) {
                        NJ g;
                        // Both numbers come before both texts, and the second number goes to int3.
                        // The class rows below follow the same pattern with one more number.
                        g.int1 = in.Int();
                        g.int3 = in.Int();
                        g.text1 = in.Text();
                        g.text2 = in.Text();
                        njs.push_back(std::move(g));
                    }
                    std::vector<BJ> bjs;
                    for (int i = 0, n = in.Count(5 * 2); i < n; ++i) {
                        BJ c;
                        c.int1 = in.Int();
                        c.int3 = in.Int();
                        c.int4 = in.Int();
                        c.text1 = in.Text();
                        c.text2 = in.Text();
                        bjs.push_back(std::move(c));
                    }

                    // All four lists have been read by now. Storing starts only here, so a read
                    // that throws earlier leaves every output untouched and never a new question
                    // set beside old lists.
                    questionSet = std::move(set);
                    Append(subjects, kms);
                    Append(terms, xqs);
                    Append(grades, njs);
                    Append(classes, bjs);
                });
}

} // namespace WSClient
