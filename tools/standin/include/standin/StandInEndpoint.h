#pragma once

/** The four requests that the stand-in service answers. */
enum class StandInEndpoint
{
    upload,     // POST /upload
    submit,     // POST /jobs
    poll,       // GET /jobs/<id>
    download    // GET /jobs/<id>/download
};

/** A short name for printing: "upload", "submit", "poll" or "download". */
const char* getStandInEndpointName (StandInEndpoint endpoint);
