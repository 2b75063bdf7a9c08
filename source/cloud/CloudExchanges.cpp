#include "CloudExchanges.h"

#include "JobThreads.h"
#include "JsonParserLimits.h"

namespace
{
    const juce::Identifier inputS3UriMember { "input_s3_uri" };
    const juce::Identifier jobIdMember { "jobId" };
    const juce::Identifier statusMember { "status" };
    const juce::Identifier errorMember { "error" };

    struct Request
    {
        juce::URL url;
        juce::String method;
        juce::String extraHeaders;
        int connectionTimeoutMs;
        juce::Identifier member;
        bool readsErrorText;
    };

    /** A JSON string literal as JUCE 8's JSON writer writes it by default: UTF-8 text with
        quotes, backslashes and control characters escaped and a slash left as it is. JUCE 7's
        writer instead escapes every non-ASCII character as \uXXXX and writes BEL as "\a",
        which is no JSON escape at all. */
    juce::String jsonStringLiteral (const juce::String& text)
    {
        juce::String literal ("\"");

        for (auto character : text)
        {
            switch (character)
            {
                case '"':  literal << "\\\""; break;
                case '\\': literal << "\\\\"; break;
                case '\b': literal << "\\b"; break;
                case '\f': literal << "\\f"; break;
                case '\t': literal << "\\t"; break;
                case '\r': literal << "\\r"; break;
                case '\n': literal << "\\n"; break;

                default:
                    if (character < 32)
                        literal << "\\u" << juce::String::toHexString ((int) character).paddedLeft ('0', 4);
                    else
                        literal << juce::String::charToString (character);
            }
        }

        return literal + "\"";
    }

    /** The job submission's body: the object { "input_s3_uri": uri } in the writer's
        multi-line layout, CR LF and an indent of two spaces. */
    juce::String submissionBody (const juce::String& inputS3Uri)
    {
        return "{\r\n  \"" + inputS3UriMember.toString() + "\": " + jsonStringLiteral (inputS3Uri) + "\r\n}";
    }

    /** The answer body as JSON, or void when it is not JSON that the parser can take safely.
        The body is read as InputStream::readEntireStreamAsString reads it, in blocks and as
        far as its Content-Length, and decoded the same way (byte-order marks, UTF-8, else
        Windows-1252), but the read stops once the body has passed maximumAnswerBytes, so that
        a body that never ends cannot hold the worker or fill the memory. */
    juce::var parseAnswer (juce::InputStream& stream)
    {
        using CloudExchanges::maximumAnswerBytes;

        juce::MemoryOutputStream body;
        body.writeFromInputStream (stream, maximumAnswerBytes + 1);

        if (body.getDataSize() > (size_t) maximumAnswerBytes)
            return {};

        const auto text = body.toString();
        return isWithinJsonParserLimits (text) ? juce::JSON::parse (text) : juce::var();
    }

    ExchangeOutcome exchange (const Request& request)
    {
        ExchangeOutcome outcome;
        int status = 0;

        const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                 .withHttpRequestCmd (request.method)
                                 .withConnectionTimeoutMs (request.connectionTimeoutMs)
                                 .withStatusCode (&status);

        const auto stream = JobThreads::openStream (request.url,
                                                    request.extraHeaders.isNotEmpty()
                                                        ? options.withExtraHeaders (request.extraHeaders)
                                                        : options);
        outcome.status = status;

        if (stream == nullptr || status < 200 || status > 299)
        {
            outcome.kind = ExchangeOutcome::Kind::requestFailure;

            if (request.readsErrorText && stream != nullptr)
                outcome.errorText = errorFromResponse (parseAnswer (*stream));

            return outcome;
        }

        outcome.answer = parseAnswer (*stream);

        if (auto* object = outcome.answer.getDynamicObject())
            outcome.value = object->getProperty (request.member).toString();

        outcome.kind = outcome.value.isEmpty() ? ExchangeOutcome::Kind::invalidAnswer
                                               : ExchangeOutcome::Kind::success;
        return outcome;
    }
}

juce::String errorFromResponse (const juce::var& response)
{
    if (auto* object = response.getDynamicObject())
        if (object->hasProperty (errorMember))
            return object->getProperty (errorMember).toString();

    return {};
}

juce::String CloudExchanges::headerSafeFileName (const juce::String& fileName)
{
    juce::String safe;

    for (auto character : fileName)
        if (character >= 0x20 && character != 0x7f)
            safe += juce::String::charToString (character);

    return safe;
}

ExchangeOutcome CloudExchanges::uploadWav (const juce::String& baseUrl,
                                           const juce::MemoryBlock& fileBytes,
                                           const juce::String& fileName)
{
    return exchange ({ juce::URL (baseUrl + "/upload").withPOSTData (fileBytes),
                       "POST",
                       "Content-Type: audio/wav\r\nX-Filename: " + headerSafeFileName (fileName) + "\r\n",
                       120000,
                       inputS3UriMember,
                       true });
}

ExchangeOutcome CloudExchanges::submitJob (const juce::String& baseUrl, const juce::String& inputS3Uri)
{
    return exchange ({ juce::URL (baseUrl + "/jobs").withPOSTData (submissionBody (inputS3Uri)),
                       "POST",
                       "Content-Type: application/json\r\n",
                       30000,
                       jobIdMember,
                       true });
}

ExchangeOutcome CloudExchanges::pollJob (const juce::String& pollUrl)
{
    return exchange ({ juce::URL (pollUrl), "GET", {}, 15000, statusMember, false });
}
