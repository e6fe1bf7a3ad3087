import { describe, expect, it } from 'vitest';
import { ApiError, throwApiError } from './apiError';

async function errorOf(response: Response, fallback = 'Unknown error'): Promise<ApiError> {
  try {
    await throwApiError(response, fallback);
  } catch (error) {
    return error as ApiError;
  }
  throw new Error('throwApiError answered');
}

const json = (status: number, body: unknown) =>
  new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });

describe('throwApiError', () => {
  const cases = [
    {
      name: 'a full backend error record',
      response: () => json(500, { detail: 'x', error_code: 'E', context: { a: 1 } }),
      expected: { status: 500, detail: 'x', code: 'E', context: { a: 1 } },
    },
    {
      name: 'an HTML page',
      response: () => new Response('<html>Bad gateway</html>', { status: 502, headers: { 'Content-Type': 'text/html' } }),
      expected: { status: 502, detail: 'Unknown error', code: null, context: {} },
    },
    {
      name: 'an empty body',
      response: () => new Response(null, { status: 404 }),
      expected: { status: 404, detail: 'Unknown error', code: null, context: {} },
    },
    {
      name: 'a record with only a code',
      response: () => json(409, { error_code: 'ANONYMIZATION_STALE' }),
      expected: { status: 409, detail: 'Unknown error', code: 'ANONYMIZATION_STALE', context: {} },
    },
    {
      name: 'fields of the wrong types',
      response: () => json(422, { detail: [{ loc: ['body'] }], error_code: 7, context: ['a'] }),
      expected: { status: 422, detail: 'Unknown error', code: null, context: {} },
    },
    {
      name: 'a JSON value that is not an object',
      response: () => json(400, 'just text'),
      expected: { status: 400, detail: 'Unknown error', code: null, context: {} },
    },
  ];

  it.each(cases)('maps $name', async ({ response, expected }) => {
    const error = await errorOf(response());
    expect(error).toBeInstanceOf(ApiError);
    expect(error.name).toBe('ApiError');
    expect(error.message).toBe(expected.detail);
    expect({ status: error.status, detail: error.detail, code: error.code, context: error.context }).toEqual(expected);
  });

  it("uses the caller's fallback text", async () => {
    const error = await errorOf(new Response('oops', { status: 500 }), 'Export failed');
    expect(error.detail).toBe('Export failed');
  });
});
