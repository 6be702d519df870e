/*
 * Builds the bytes a scripted servlet sends back: a login reply and a refusal, both starting with
 * a result code. Fields go out by position alone, so the order of the chained calls is the format,
 * and a reader must take them in the same order.
 */
#include "tests/peers/server/ServletReplies.h"

namespace peers {

Reply MakeLoginReply(const LoginData& d) {
    Reply r;
    r.Int(1).Text(d.sessionId).Text(d.userid).Text(d.xm).Int(d.lb).Int(d.testh).Text(d.kmh).Text(d.scannerId);
    r.Text(d.rights).Int(d.subjectTesth).Text(d.subjectKmh).Text(d.subjectName).Int(d.dtkface);
    r.Text(d.flag1).Text(d.flag2);
    // The count precedes the entries, so an empty list still sends 0.
    r.Int(static_cast<int>(d.files.size()));
    for (const auto& [name, bytes] : d.files)
        r.Text(name).File(bytes);
    r.Int(static_cast<int>(d.forms.size()));
    for (const auto& f : d.forms) {
        r.Int(f.testh).Text(f.kmh).Text(f.formname).Text(f.fieldname);
        r.Int(f.x0).Int(f.y0).Int(f.x1).Int(f.y1).Int(f.ty).Int(f.exclude).Int(f.readorder).Int(f.markshape);
        r.Int(f.marktype).Int(f.markhold).Int(f.unmarkhold).Int(f.confidence).Text(f.unmarkvalue);
        r.Int(f.rc)
            .Int(f.cc)
            .Text(f.valuestr)
            .Int(f.image_x)
            .Int(f.image_y)
            .Int(f.image_width)
            .Int(f.image_height);
    }
    return r;
}

Reply MakeFailure(int code, const std::string& text) {
    return Reply().Int(code).Text(text);
}

} // namespace peers
